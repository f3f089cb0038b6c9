// The form rows and text meet in: decoded, folded (NFKC_Casefold) and
// with katakana as hiragana, each as the options ask.
#include "filter/ng/text_form.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "random_bytes.h"

#include "filter/ng/characters.h"

namespace kelvane {
namespace {

struct FormCase {
  const char* name;
  bool fold, kana;
  std::string utf8;  // the text, given in UTF-8 and tried in both encodings
  std::string form;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

const FormCase kFormCases[] = {
    {"FullWidthLettersAndDigits", true, false, "ＡＢＣ１２３", "abc123"},
    {"UpperCase", true, false, "URL Abc", "url abc"},
    {"LowerCaseAsciiKept", true, false, "abc 123 ~!", "abc 123 ~!"},
    {"HalfWidthVoicedKatakana", true, false, "ｶﾞ", "ガ"},
    {"HalfWidthWord", true, false, "ｱﾌｨﾘｴｲﾄ", "アフィリエイト"},
    {"IdeographicSpace", true, false, "a　b", "a b"},
    {"FullWidthGreaterThan", true, false, "＞＞１", ">>1"},
    {"KanjiAndHiraganaKept", true, false, "日本語のテキスト", "日本語のテキスト"},
    {"CircledDigit", true, false, "①", "1"},
    {"KatakanaWithoutKana", true, false, "ア", "ア"},
    {"KanaAlone", false, true, "アイウヴヵヶ", "あいうゔゕゖ"},
    {"KanaLeavesLongVowelMark", false, true, "ー・", "ー・"},
    {"KanaAloneLeavesCase", false, true, "Aア", "Aあ"},
    {"KanaAloneLeavesHalfWidth", false, true, "ｱ", "ｱ"},
    {"FoldThenKana", true, true, "ｱ ア あ", "あ あ あ"},
    {"FoldThenKanaVoiced", true, true, "ｶﾞ", "が"},
    {"NeitherDecodesOnly", false, false, "ＡＢＣ", "ＡＢＣ"},
};

class FormTest : public ::testing::TestWithParam<std::tuple<FormCase, TextEncoding>> {};

std::string FromUtf8(std::string_view utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return std::string(utf8);
  // The few characters of the table, in CP932.
  static const std::pair<const char*, const char*> kCp932[] = {
      {"Ａ", "\x82\x60"}, {"Ｂ", "\x82\x61"}, {"Ｃ", "\x82\x62"}, {"１", "\x82\x50"}, {"２", "\x82\x51"},
      {"３", "\x82\x52"}, {"ｶ", "\xB6"},      {"ﾞ", "\xDE"},      {"ｱ", "\xB1"},      {"ﾌ", "\xCC"},
      {"ｨ", "\xA8"},      {"ﾘ", "\xD8"},      {"ｴ", "\xB4"},      {"ｲ", "\xB2"},      {"ﾄ", "\xC4"},
      {"　", "\x81\x40"}, {"＞", "\x81\x84"}, {"日", "\x93\xFA"}, {"本", "\x96\x7B"}, {"語", "\x8C\xEA"},
      {"の", "\x82\xCC"}, {"テ", "\x83\x65"}, {"キ", "\x83\x4C"}, {"ス", "\x83\x58"}, {"ト", "\x83\x67"},
      {"①", "\x87\x40"},  {"ア", "\x83\x41"}, {"イ", "\x83\x43"}, {"ウ", "\x83\x45"}, {"ヴ", "\x83\x94"},
      {"ヵ", "\x83\x95"}, {"ヶ", "\x83\x96"}, {"ー", "\x81\x5B"}, {"・", "\x81\x45"}, {"あ", "\x82\xA0"},
  };
  std::string out;
  while (!utf8.empty()) {
    bool found = false;
    for (const auto& [u, s] : kCp932) {
      if (utf8.starts_with(u)) {
        out += s;
        utf8.remove_prefix(std::string_view(u).size());
        found = true;
        break;
      }
    }
    if (!found) {
      EXPECT_LT(static_cast<unsigned char>(utf8[0]), 0x80) << "a character the table lacks";
      out += utf8[0];
      utf8.remove_prefix(1);
    }
  }
  return out;
}

TEST_P(FormTest, GivesTheForm) {
  const auto& [c, encoding] = GetParam();
  const std::string text = FromUtf8(c.utf8, encoding);
  TextForm form(encoding, c.fold, c.kana);
  EXPECT_EQ(form.Of(text), c.form);
  // The same again: nothing of the last text stays behind.
  EXPECT_EQ(form.Of(text), c.form);
}

INSTANTIATE_TEST_SUITE_P(Ng, FormTest,
                         ::testing::Combine(::testing::ValuesIn(kFormCases),
                                            ::testing::Values(TextEncoding::kCp932, TextEncoding::kUtf8)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == TextEncoding::kUtf8 ? "_Utf8" : "_Cp932");
                         });

TEST(FormTest, NoFoldingAcrossAByteOfNoCharacter) {
  // ｶ, a byte that begins nothing, ﾞ: the mark stays apart from the kana.
  TextForm form(TextEncoding::kCp932, true, false);
  EXPECT_EQ(form.Of("\xB6\x80\xDE"), "カ\xFF\xE3\x82\x99");
  TextForm utf8(TextEncoding::kUtf8, true, false);
  EXPECT_EQ(utf8.Of("A\xC0"
                    "B"),
            "a\xFF"
            "b");
}

// The quick check that skips text folding keeps must agree with folding:
// each character it calls kept folds to itself, next to a kept letter.
TEST(FormTest, KeptCharactersFoldToThemselves) {
  TextForm form(TextEncoding::kUtf8, true, false);
  int kept = 0;
  for (int32_t c = 0x20; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (!FoldKeeps(c)) continue;
    ++kept;
    std::string text = "a";
    AppendUtf8(c, text);
    text += "a";
    // Through the slow road: an upper-case letter makes the text change.
    std::string slow = "A";
    AppendUtf8(c, slow);
    slow += "a";
    ASSERT_EQ(std::string(form.Of(slow)), text) << std::hex << c;
  }
  EXPECT_GT(kept, 20000);
  EXPECT_FALSE(FoldKeeps('A'));
  EXPECT_FALSE(FoldKeeps(0xFF21));  // Ａ
  EXPECT_FALSE(FoldKeeps(0x3099));  // the combining voiced mark joins the kana before it
  EXPECT_TRUE(FoldKeeps(0x3042));
}

// Folding by pieces gives what utf8proc gives for the whole text at once,
// on random text of characters that compose, decompose, change case, are
// kept or are ignored, beside each other.
TEST(FormTest, FoldsAsTheWholeTextFolds) {
  const char* const kPool[] = {"a",
                               "A",
                               "e",
                               "\xCC\x81" /* U+0301 */,
                               "か",
                               "\xE3\x82\x99" /* U+3099 */,
                               "ｶ",
                               "ﾞ",
                               "ﾟ",
                               "ﾊ",
                               "Ａ",
                               "①",
                               "㈱",
                               "ﬁ",
                               "ß",
                               "İ",
                               "한",
                               "\xE1\x84\x92" /* U+1112 */,
                               "\xE1\x85\xA1" /* U+1161 */,
                               "\xE1\x86\xAB" /* U+11AB */,
                               "日",
                               " ",
                               "　",
                               "\xC2\xAD" /* soft hyphen */,
                               "ㄱ",
                               "Ω",
                               "\xE2\x84\xA6" /* ohm */,
                               "ｱ",
                               "ア"};
  testing::Random random(7);
  TextForm form(TextEncoding::kUtf8, true, false);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const uint32_t n = 1 + random.Below(12);
    for (uint32_t i = 0; i < n; ++i) text += kPool[random.Below(sizeof kPool / sizeof kPool[0])];
    utf8proc_uint8_t* whole = utf8proc_NFKC_Casefold(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    ASSERT_NE(whole, nullptr);
    const std::string expected(reinterpret_cast<const char*>(whole));
    std::free(whole);
    ASSERT_EQ(std::string(form.Of(text)), expected) << text;
  }
}

// A Shift-JIS log takes the quick table where it can: the form is the one
// its text decoded and folded whole gives, with kana after folding.
TEST(FormTest, Cp932FoldsAsItsDecodedTextFolds) {
  const char* const kPool[] = {"a",
                               "A",
                               "Z",
                               "1",
                               " ",
                               "\xB6" /* ｶ */,
                               "\xDE" /* ﾞ */,
                               "\xDF" /* ﾟ */,
                               "\xCA" /* ﾊ */,
                               "\x82\xA9" /* か */,
                               "\x81\x4A" /* ゛ */,
                               "\x82\x60" /* Ａ */,
                               "\x87\x40" /* ① */,
                               "\x83\x41" /* ア */,
                               "\x83\x94" /* ヴ */,
                               "\x81\x40",
                               "\x93\xFA" /* 日 */,
                               "\x82\xAA" /* が */,
                               "\x81\x97" /* ＠ */,
                               "\xB1" /* ｱ */};
  testing::Random random(11);
  for (const bool kana : {false, true}) {
    TextForm form(TextEncoding::kCp932, true, kana);
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      const uint32_t n = 1 + random.Below(12);
      for (uint32_t i = 0; i < n; ++i) text += kPool[random.Below(sizeof kPool / sizeof kPool[0])];
      const std::string decoded = DecodeToUtf8(TextEncoding::kCp932, text);
      utf8proc_uint8_t* whole = utf8proc_NFKC_Casefold(reinterpret_cast<const utf8proc_uint8_t*>(decoded.c_str()));
      ASSERT_NE(whole, nullptr);
      std::string expected;
      for (std::string_view rest(reinterpret_cast<const char*>(whole)); !rest.empty();) {
        int32_t c = 0;
        rest.remove_prefix(DecodeCharacter(TextEncoding::kUtf8, rest, c));
        if (kana && c >= 0x30A1 && c <= 0x30F6) c -= 0x60;
        AppendUtf8(c, expected);
      }
      std::free(whole);
      ASSERT_EQ(std::string(form.Of(text)), expected) << decoded << (kana ? " with kana" : "");
    }
  }
}

}  // namespace
}  // namespace kelvane
