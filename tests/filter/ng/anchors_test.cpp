// Anchors in every form, and the numbers header lines carry.
#include "filter/ng/anchors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "filter/ng/anchor_marks.h"
#include "platform/ansi_codepage.h"
#include "simd_levels.h"

namespace kelvane {
namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

struct AnchorCase {
  const char* name;
  // Also converted to CP932 for the second run, so a case may only use characters that CP932 has.
  std::string utf8;
  // Pairs of first and last number, both included, in the order of the text. A single number is a
  // pair with itself, and an empty list means the text names nothing.
  Ranges named;
};

void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

// An anchor needs two marks of the same form, so ">＞5" names nothing. Leading zeros do not count
// towards the limit of nine digits: "00000000012" is 12, but "1234567890" names nothing. As the
// end of a range, a number that is too long is lowered to 999999999 instead, and a backward range
// such as 9-4 is turned round to 4 to 9.
const AnchorCase kAnchorCases[] = {
    {"Ascii", ">>5", {{5, 5}}},
    {"FullWidthMark", "＞＞12", {{12, 12}}},
    {"Escaped", "&gt;&gt;7 です", {{7, 7}}},
    {"FullWidthDigits", ">>１２", {{12, 12}}},
    {"MixedDigits", ">>1２3", {{123, 123}}},
    {"LeadingZeros", ">>007", {{7, 7}}},
    {"Zero", ">>0", {{0, 0}}},
    {"Range", ">>3-5", {{3, 5}}},
    {"FullWidthDash", ">>3－5", {{3, 5}}},
    {"RangeBackwards", ">>9-4", {{4, 9}}},
    {"List", ">>1,3,5-6", {{1, 1}, {3, 3}, {5, 6}}},
    {"FullWidthComma", ">>1，2", {{1, 1}, {2, 2}}},
    {"TripleMark", ">>>5", {{5, 5}}},
    {"MidLine", "see>>8 and ＞＞９", {{8, 8}, {9, 9}}},
    {"NoDigits", ">> 5", {}},
    {"OneMark", ">5", {}},
    {"MixedMarks", ">＞5", {}},
    {"HalfEscaped", "&gt;>5", {}},
    {"DashWithoutNumber", ">>5-x", {{5, 5}}},
    {"CommaWithoutNumber", ">>5, 6", {{5, 5}}},
    {"TenDigits", ">>1234567890", {}},
    {"TenDigitsWithZeros", ">>00000000012", {{12, 12}}},
    {"RangePastTheLargest", ">>999999990-99999999999", {{999999990, 999999999}}},
    {"NineDigits", ">>999999999", {{999999999, 999999999}}},
    {"TwoAnchors", ">>1>>2", {{1, 1}, {2, 2}}},
    {"DigitsThenKana", ">>12です>>3\r\n", {{12, 12}, {3, 3}}},
};

class AnchorTest : public ::testing::TestWithParam<std::tuple<AnchorCase, TextEncoding>> {};

TEST_P(AnchorTest, NamesTheNumbers) {
  const auto& [c, encoding] = GetParam();
  std::string text = c.utf8;
  if (encoding == TextEncoding::kCp932) {
    // A case that cannot be converted stops here instead of comparing the wrong bytes.
    ASSERT_EQ(Utf8ToCp932(c.utf8, text), KeywordConversion::kConverted);
  }
  for (const SimdLevel level : testing::LevelsOfThisMachine()) {
    // Fresh for each level, or the second level would add its numbers to those of the first.
    Ranges named;
    ForEachAnchor(
        encoding, text,
        [&named](uint32_t first, uint32_t last) {
          named.emplace_back(first, last);
          return true;
        },
        level);
    EXPECT_EQ(named, c.named) << SimdLevelName(level);
  }
}

INSTANTIATE_TEST_SUITE_P(Ng, AnchorTest,
                         ::testing::Combine(::testing::ValuesIn(kAnchorCases),
                                            ::testing::Values(TextEncoding::kCp932, TextEncoding::kUtf8)),
                         [](const auto& p) {
                           // Each case runs once per encoding, so the suffix is needed to keep the
                           // test names unique.
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == TextEncoding::kUtf8 ? "_Utf8" : "_Cp932");
                         });

TEST(AnchorTest, TrailByteIsNoMark) {
  // 83 3E is no character of CP932 ('>' is no trail byte), so the '>'s
  // stand; in 81 84 81 84 the marks are whole characters.
  Ranges named;
  // The bytes are 83 3E 3E 34. A scan that skipped the byte after 83 as its trail byte would see a
  // single '>' and name nothing.
  ForEachAnchor(TextEncoding::kCp932, "\x83>>4", [&named](uint32_t first, uint32_t last) {
    named.emplace_back(first, last);
    return true;
  });
  EXPECT_EQ(named, (Ranges{{4, 4}}));
}

// Every level's mark scan finds, from every place on, the place the plain
// scan finds: marks at each offset of the vectors and across their ends,
// the bytes of "＞" cut by the end of the text, and text without any.
TEST(AnchorTest, MarkScansOfEveryLevelAgree) {
  const std::string parts[] = {">", "&", "\x81\x84", "\xEF\xBC\x9E", "\x81", "\xEF\xBC", "\x84", "a", "\x82\xA0", "\n"};
  std::string text;
  // A fixed start gives the same text on every run, so a reported offset and size can be tried
  // again. The unsigned arithmetic below wraps by definition.
  uint32_t state = 12345;
  for (int i = 0; i < 3000; ++i) {
    state = state * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat quickly. Ten of the
    // 40 values pick a part; the other 30 give a letter from 'b' to 'u', which is never a mark.
    const uint32_t pick = (state >> 16) % 40;
    text += pick < 10 ? parts[pick] : std::string(1, static_cast<char>('b' + pick % 20));
  }
  for (const TextEncoding encoding : {TextEncoding::kCp932, TextEncoding::kUtf8}) {
    // A scan that finds no mark returns the size it was given.
    const std::size_t none = std::string_view("plain text 123").size();
    const MarkScan plain =
        encoding == TextEncoding::kUtf8 ? &anchors::NextMarkPlain<true> : &anchors::NextMarkPlain<false>;
    for (const SimdLevel level : testing::LevelsOfThisMachine()) {
      const MarkScan scan = MarkScanFor(encoding, level);
      EXPECT_EQ(scan("plain text 123", 0, none), none) << SimdLevelName(level);
      for (std::size_t size : {text.size(), std::size_t{40}, std::size_t{33}, std::size_t{17}, std::size_t{2}}) {
        // Exactly the size and without a terminator, so that a vector load past the end leaves the
        // block and the address sanitizer can tell.
        const auto piece = std::make_unique<char[]>(size);
        std::memcpy(piece.get(), text.data() + text.size() - size, size);
        // The last start equals the size, where nothing is left to read.
        for (std::size_t from = 0; from <= size; ++from) {
          ASSERT_EQ(scan(piece.get(), from, size), plain(piece.get(), from, size))
              << SimdLevelName(level) << " from " << from << " of " << size;
        }
      }
    }
  }
}

TEST(AnchorTest, StopsWhenAsked) {
  int calls = 0;
  // The callback returns true for 1 and false for 2, which must end both the list and the search:
  // neither 3 nor the later ">>4" may reach it.
  ForEachAnchor(TextEncoding::kUtf8, ">>1,2,3 >>4", [&calls](uint32_t, uint32_t) { return ++calls < 2; });
  EXPECT_EQ(calls, 2);
}

TEST(RecordNumberTest, LeadingDigitsOfTheHeaderLine) {
  const struct {
    const char* line;
    // -1 means no number. The digits must be ASCII and begin at the first byte, so a leading
    // space, a full-width digit or a date further on gives none, and neither does 1234567890 with
    // its ten digits.
    int64_t number;
  } kCases[] = {
      {"1 名前：名無し 2009/10/18\n", 1},
      {"123：2009/10/18", 123},
      {"999999999 x", 999999999},
      {"1234567890 x", -1},
      {"0012 x", 12},
      {"12", 12},
      {" 12 x", -1},
      {"１２ x", -1},
      {"x 2009/10/18", -1},
  };
  for (const auto& c : kCases) EXPECT_EQ(RecordNumber(c.line), c.number) << c.line;
}

}  // namespace
}  // namespace kelvane
