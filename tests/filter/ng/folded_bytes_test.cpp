// The folded form of CP932 lines in CP932's bytes, and the quick test of
// NgMatcher::MayHold built on it: held to the exact form piece by piece,
// and to Holds, at every SIMD level the machine has.
#include "filter/ng/folded_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "filter/limits.h"
#include "filter/ng/ng_matcher.h"
#include "platform/ansi_codepage.h"
#include "tests/random_bytes.h"
#include "tests/simd_levels.h"

namespace kelvane {
namespace {

using kelvane::testing::Random;

std::string Cp932(const std::string& utf8) {
  std::string out;
  EXPECT_EQ(Utf8ToCp932(utf8, out), KeywordConversion::kConverted) << utf8;
  return out;
}

// Pieces of CP932 text that folding changes or that are hard to cut: ASCII
// of both cases, full-width forms, katakana, half-width kana and their
// voiced marks, characters that fold to several, NEC and IBM rows, marks
// that fold to a space and a combining mark, pairs CP932 lacks, bytes that
// begin no character, and line ends.
const std::vector<std::string>& Fragments() {
  static const std::vector<std::string> fragments = [] {
    std::vector<std::string> f;
    for (const char* utf8 :
         {"a",  "B",  "z",  "Q",  "1",  ":",  "@",  "(",  ")",  " ",  "ｗ", "Ｗ", "Ａ", "ｚ", "１", "：", "＠", "（",
          "）", "　", "ア", "イ", "ヴ", "ヵ", "ヶ", "ー", "あ", "が", "ｶ",  "ﾞ",  "ﾟ",  "ﾊ",  "ｳ",  "ﾜ",  "ｷ",  "ﾀ",
          "━",  "∀",  "㈱", "①",  "㍻", "Ⅱ",  "ⅱ",  "№",  "℡",  "∵",  "≒",  "´",  "゛", "゜", "￣", "¨",  "ヽ", "ゝ",
          "Ω",  "ω",  "Д",  "д",  "…",  "～", "￢", "漢", "字", "一", "詐", "欺", "髙", "﨑", "。", "、"}) {
      f.push_back(Cp932(utf8));
    }
    for (const char* bytes : {"\x81\x60", "\xED\x40", "\xFA\x5C", "\x87\x40", "\x85\x40", "\x88\x40", "\xEB\x9F",
                              "\x81", "\x83", "\x80", "\xA0", "\xFD", "\xFE", "\xFF", "\r\n", "\n", "\x83\n", "\x82"}) {
      f.emplace_back(bytes);
    }
    return f;
  }();
  return fragments;
}

std::string RandomText(Random& random, std::size_t fragments) {
  std::string text;
  for (std::size_t i = 0; i < fragments; ++i) {
    if (random.Chance(5)) {
      text += static_cast<char>(random.Next() >> 56);  // any byte, NUL aside
      if (text.back() == '\0') text.back() = 'x';
    } else {
      text += Fragments()[random.Below(static_cast<uint32_t>(Fragments().size()))];
    }
  }
  return text;
}

// The pieces of lines as the input is read: up to each line feed, and a
// longer line cut every kInputPieceLimit - 1 bytes.
std::vector<std::string> PiecesOf(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && end - at < kInputPieceLimit - 1) {
      if (text[end++] == '\n') break;
    }
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

struct Options {
  const char* name;
  bool fold;
  bool kana;
};
constexpr Options kOptions[] = {{"fold", true, false}, {"kana", false, true}, {"foldKana", true, true}};

// Each kernel the machine has: one for each level, and at AVX-512 the one
// with VBMI2 beside the one without, where the processor has it.
struct KernelCase {
  SimdLevel level;
  folded::Vbmi2 vbmi2;
  std::string name;  // as FoldedBytes names the kernel it runs
};

void PrintTo(const KernelCase& kernel, std::ostream* os) { *os << kernel.name; }

std::vector<KernelCase> KernelsOfThisMachine() {
  std::vector<KernelCase> kernels;
  for (const SimdLevel level : kelvane::testing::LevelsOfThisMachine()) {
    const bool vectors = level == SimdLevel::kAvx2 || level == SimdLevel::kAvx512;
    kernels.push_back({level, folded::Vbmi2::kNone, vectors ? SimdLevelName(level) : "none"});
    if (level == SimdLevel::kAvx512 && HasAvx512Vbmi2()) {
      kernels.push_back({level, folded::Vbmi2::kWherePresent, "avx512vbmi2"});
    }
  }
  return kernels;
}

class FoldedBytesTest : public ::testing::TestWithParam<std::tuple<Options, KernelCase>> {};

TEST_P(FoldedBytesTest, RunsTheKernelItIsAskedFor) {
  const auto& [options, kernel] = GetParam();
  const FoldedBytes form(options.fold, options.kana, kernel.level, kernel.vbmi2);
  // Kana alone changes no character's length (full-width signs and
  // half-width kana keep), so the kernel of forms in place does it all.
  const bool inPlace = kernel.name == "avx512vbmi2" && !options.fold;
  EXPECT_STREQ(form.KernelName(), inPlace ? "avx512" : kernel.name.c_str());
}

TEST_P(FoldedBytesTest, IsTheFoldedFormOfEachPieceInCp932Bytes) {
  const auto& [options, kernel] = GetParam();
  FoldedBytes form(options.fold, options.kana, kernel.level, kernel.vbmi2);
  TextForm exact(TextEncoding::kCp932, options.fold, options.kana);
  Random random(17);
  for (int round = 0; round < 3000; ++round) {
    // Now and then lines longer than a piece.
    const std::size_t fragments = round % 100 == 0 ? 1500 : random.Below(200);
    const std::string text = RandomText(random, fragments);
    std::string expected;
    for (const std::string& piece : PiecesOf(text)) expected += form.OfFolded(exact.Of(piece));
    ASSERT_EQ(std::string(form.Of(text.data(), text.size())), expected) << "round " << round;
  }
}

TEST_P(FoldedBytesTest, RunsOfTypicalLinesAsTheFormSaysThem) {
  const auto& [options, kernel] = GetParam();
  FoldedBytes form(options.fold, options.kana, kernel.level, kernel.vbmi2);
  TextForm exact(TextEncoding::kCp932, options.fold, options.kana);
  const std::string line = Cp932(
      "1 名前：名無しさん＠お腹いっぱい。 投稿日：2009/10/01(月) ID:XeY2xQ8N\r\nｷﾀ━━━━(ﾟ∀ﾟ)━━━━!! ベランダのハーブ"
      "ｗｗｗ（´・ω・｀）ＵＲＬ ㈱①㍻Ⅱ ΑΒΓ ДЖ ｶﾞｷﾞﾊﾟ\n");
  std::string text;
  // Every alignment of the line against the kernels' vectors.
  for (int i = 0; i < 70; ++i) text += std::string(static_cast<std::size_t>(i % 7), 'x') + line;
  std::string expected;
  for (const std::string& piece : PiecesOf(text)) expected += form.OfFolded(exact.Of(piece));
  EXPECT_EQ(std::string(form.Of(text.data(), text.size())), expected);
}

TEST_P(FoldedBytesTest, RunsOfFormsOfOtherLengthsAtEveryAlignment) {
  const auto& [options, kernel] = GetParam();
  FoldedBytes form(options.fold, options.kana, kernel.level, kernel.vbmi2);
  TextForm exact(TextEncoding::kCp932, options.fold, options.kana);
  // Whole vectors of pairs that fold to one byte, of half-width characters
  // that fold to a pair, both mixed, voiced marks among them, and pairs
  // whose trail is a mark's byte (制 is 0x90 0xDF), full-width kana that a
  // half-width mark joins (カﾞ is ガ), each from every place in a vector.
  for (const char* utf8 : {"：＠！？（）ｗＡＺ０９＿", "ｷﾀｱｲｳｴｵﾜｦﾝｰ｡｢｣･", "：ｷ＠ﾀｗｱ（ｲ）ｳ！", "ｶﾞｷﾞｸﾞﾊﾟ：ﾞ＠ﾟｗﾞﾟﾞ(ﾟ",
                           "ｳﾞｧ漢ｗ字ｷかｶ", "制ﾞ制ｶﾞ制：ﾟ制", "カﾞaハﾟ漢ウﾞ"}) {
    const std::string run = Cp932(utf8);
    for (std::size_t shift = 0; shift < 64; ++shift) {
      std::string text = std::string(shift, 'x');
      while (text.size() < 400) text += run;
      text += "\n";
      std::string expected;
      for (const std::string& piece : PiecesOf(text)) expected += form.OfFolded(exact.Of(piece));
      EXPECT_EQ(std::string(form.Of(text.data(), text.size())), expected) << utf8 << " shift " << shift;
    }
  }
}

TEST_P(FoldedBytesTest, FormsLongerThanTheText) {
  const auto& [options, kernel] = GetParam();
  FoldedBytes form(options.fold, options.kana, kernel.level, kernel.vbmi2);
  TextForm exact(TextEncoding::kCp932, options.fold, options.kana);
  // Marks alone (four bytes each), characters of five, and half-width
  // kana, after a short text that leaves the buffer small.
  for (const std::string& text : {std::string("a\n"), Cp932(std::string(3000, ' ') + "\n"),
                                  Cp932("ﾞﾟﾞﾟ㍊㍊㌫ｱｲｳ\n") + std::string(2000, '\xDE') + "\n"}) {
    std::string expected;
    for (const std::string& piece : PiecesOf(text)) expected += form.OfFolded(exact.Of(piece));
    EXPECT_EQ(std::string(form.Of(text.data(), text.size())), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Ng, FoldedBytesTest,
                         ::testing::Combine(::testing::ValuesIn(kOptions), ::testing::ValuesIn(KernelsOfThisMachine())),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

KeywordTable TableOf(const std::vector<std::string>& rows) {
  KeywordTable table{};
  for (const std::string& row : rows) {
    std::strncpy(table.rows[table.count], row.c_str(), kKeywordRowSize - 1);
    ++table.count;
  }
  return table;
}

class MayHoldTest : public ::testing::TestWithParam<std::tuple<Options, SimdLevel>> {};

NgOptions OptionsOf(const Options& options, bool regex = false) {
  NgOptions out;
  out.fold = options.fold;
  out.kana = options.kana;
  out.regex = regex;
  return out;
}

// A row from a stretch of text like the logs', so that some occur.
std::string RandomRow(Random& random) {
  std::string row = RandomText(random, 1 + random.Below(3));
  std::string clean;
  for (const char c : row) {
    if (c != '\r' && c != '\n') clean += c;
  }
  return clean.empty() ? "a" : clean;
}

// The literal text of a pattern: characters that are no sign of a pattern.
std::string RandomPatternText(Random& random) {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const char* utf8 : {"a", "b", "x", "1", "あ", "が", "か", "ア", "ｱ", "ｶ", "ﾞ", "漢", "ω", "@", ":", "ゕ"}) {
      w.push_back(Cp932(std::string(utf8) == "ゕ" ? "ヵ" : utf8));
    }
    return w;
  }();
  std::string text;
  for (uint32_t n = 1 + random.Below(3); n > 0; --n) text += words[random.Below(static_cast<uint32_t>(words.size()))];
  return text;
}

TEST_P(MayHoldTest, TrueWhereSomePieceHolds) {
  const auto& [options, level] = GetParam();
  Random random(29);
  int held = 0;
  int cleared = 0;
  for (int round = 0; round < 120; ++round) {
    const bool regex = round % 4 == 3;
    std::vector<std::string> rows;
    for (uint32_t r = 1 + random.Below(8); r > 0; --r) rows.push_back(RandomRow(random));
    if (regex) rows.push_back("/" + RandomPatternText(random) + ".*" + RandomPatternText(random) + "/");
    NgMatcher matcher(OptionsOf(options, regex), TextEncoding::kCp932, level);
    ASSERT_EQ(matcher.Build(TableOf(rows)).kind, KeywordProblem::Kind::kNone);
    for (int span = 0; span < 25; ++span) {
      std::string text = RandomText(random, random.Below(120));
      // Whole lines, as the pass gives them; now and then one too long for
      // a piece.
      if (span == 24) text += std::string(1200, 'y') + "\x83";
      text += '\n';
      bool some = false;
      for (const std::string& piece : PiecesOf(text)) {
        const auto visible = std::strlen(piece.c_str());
        some = some || matcher.Holds(piece.data(), visible);
      }
      // Lines with a NUL are no run of lines.
      if (text.find('\0') != std::string::npos) continue;
      const bool may = matcher.MayHold(text.data(), text.size());
      if (some) {
        ++held;
        ASSERT_TRUE(may) << "round " << round << " span " << span;
      } else if (!may) {
        ++cleared;
      }
    }
  }
  // Both sides were tried.
  EXPECT_GT(held, 100);
  EXPECT_GT(cleared, 100);
}

struct QuickCase {
  const char* name;
  std::vector<std::string> rows;  // UTF-8
  bool fold;                      // the answer with fold alone,
  bool kana;                      // with kana alone,
  bool foldKana;                  // with both
};

// Lines as the logs have them, full of characters that folding changes.
const std::string& BusyLines() {
  static const std::string lines = Cp932(
      "1 名前：名無しさん＠お腹いっぱい。 投稿日：2009/10/01(月) 02:58:12 ID:XeY2xQ8N\r\n"
      "ｷﾀ━━━━(ﾟ∀ﾟ)━━━━!! ベランダのハーブ わろたｗｗｗ（´・ω・｀）ＵＲＬはこちら ㈱①㍻Ⅱ ΑΒΓ Д ｶﾞｷﾞﾊﾟ\r\n"
      "ヴァイオリン ヵ月 ヶ所 ＡＢＣ１２３\n");
  return lines;
}

const QuickCase kQuickCases[] = {
    {"NoRowThere", {"詐欺", "ワンクリ", "id:xmliqs1t", "副業", "ｱﾌｨ"}, false, false, false},
    {"LowerCaseId", {"id:xey2xq8n"}, true, false, true},
    {"IdAsWritten", {"ID:XeY2xQ8N"}, true, true, true},
    {"FullWidthColon", {"名前:名無し"}, true, false, true},
    {"FullWidthAt", {"さん@お腹"}, true, false, true},
    {"HalfWidthKana", {"キタ━"}, true, false, true},
    {"HalfWidthKanaInHiragana", {"きた━"}, false, false, true},
    {"Voiced", {"ガギパ"}, true, false, true},
    {"VoicedApart", {"カ"}, false, false, false},
    {"SeveralFromOne", {"(株)1平成ii"}, true, false, true},
    {"GreekCapitals", {"αβγ"}, true, false, true},
    {"Cyrillic", {"д"}, true, false, true},
    {"KatakanaRow", {"ベランダ"}, true, true, true},
    {"HiraganaRow", {"べらんだ"}, false, true, true},
    {"SmallKa", {"ヵ月"}, true, true, true},
    {"Vu", {"ヴァイオリン"}, true, true, true},
    {"FullWidthDigits", {"abc123"}, true, false, true},
    {"AcuteAccent", {"(´・ω"}, true, false, true},
};

TEST_P(MayHoldTest, AnswersOnBusyLines) {
  const auto& [options, level] = GetParam();
  for (const QuickCase& c : kQuickCases) {
    std::vector<std::string> rows;
    for (const std::string& row : c.rows) rows.push_back(Cp932(row));
    NgMatcher matcher(OptionsOf(options), TextEncoding::kCp932, level);
    ASSERT_EQ(matcher.Build(TableOf(rows)).kind, KeywordProblem::Kind::kNone);
    const std::string& text = BusyLines();
    bool some = false;
    for (const std::string& piece : PiecesOf(text)) some = some || matcher.Holds(piece.data(), piece.size());
    const bool expected = options.fold ? (options.kana ? c.foldKana : c.fold) : c.kana;
    EXPECT_EQ(some, expected) << c.name;
    // Where no row occurs the quick test says so, though every line has
    // characters that folding changes.
    EXPECT_EQ(matcher.MayHold(text.data(), text.size()), expected) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Ng, MayHoldTest,
                         ::testing::Combine(::testing::ValuesIn(kOptions),
                                            ::testing::ValuesIn(kelvane::testing::LevelsOfThisMachine())),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + SimdLevelName(std::get<1>(p.param));
                         });

}  // namespace
}  // namespace kelvane
