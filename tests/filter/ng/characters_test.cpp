// Decoding the log's bytes to characters, with one CP932 table on every
// system (glibc's iconv CP932 at build time).
#include "filter/ng/characters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvane {
namespace {

struct DecodeCase {
  const char* name;
  TextEncoding encoding;
  std::string bytes;
  std::vector<int32_t> characters;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kSjis = TextEncoding::kCp932;
constexpr auto kUtf8 = TextEncoding::kUtf8;
constexpr int32_t kNone = kNoCharacter;

std::vector<int32_t> Decode(TextEncoding encoding, std::string_view bytes) {
  std::vector<int32_t> out;
  while (!bytes.empty()) {
    int32_t c = 0;
    const std::size_t n = DecodeCharacter(encoding, bytes, c);
    EXPECT_GE(n, 1u);
    out.push_back(c);
    bytes.remove_prefix(n);
  }
  return out;
}

const DecodeCase kDecodeCases[] = {
    {"Ascii", kSjis, "A~\\", {'A', '~', '\\'}},
    {"Katakana", kSjis, "\x83\x41", {0x30A2}},
    {"HalfWidthKatakana", kSjis, "\xB6\xDE", {0xFF76, 0xFF9E}},
    {"FullWidthHyphenMinus", kSjis, "\x81\x7C", {0xFF0D}},
    {"FullWidthTilde", kSjis, "\x81\x60", {0xFF5E}},
    {"FullWidthReverseSolidus", kSjis, "\x81\x5F", {0xFF3C}},
    {"FullWidthGreaterThan", kSjis, "\x81\x84", {0xFF1E}},
    {"IdeographicSpace", kSjis, "\x81\x40", {0x3000}},
    {"NecRowThirteen", kSjis, "\x87\x40", {0x2460}},
    {"IbmExtension", kSjis, "\xFA\x40", {0x2170}},
    {"LeadByteCutOff", kSjis, "a\x83", {'a', kNone}},
    {"LeadByteBeforeAscii", kSjis, "\x83\x30", {kNone, '0'}},
    {"UnmappedPairLeavesTheTrail", kSjis, "\x85\x40", {kNone, '@'}},
    {"BytesThatBeginNone", kSjis, "\x80\xA0\xFD\xFE\xFF", {kNone, kNone, kNone, kNone, kNone}},
    {"Utf8Katakana", kUtf8, "\xE3\x82\xA2", {0x30A2}},
    {"Utf8FourBytes", kUtf8, "\xF0\x9F\x98\x80", {0x1F600}},
    {"Utf8Overlong", kUtf8, "\xC0\xAF", {kNone, kNone}},
    {"Utf8Surrogate", kUtf8, "\xED\xA0\x80", {kNone, kNone, kNone}},
    {"Utf8PastTheLast", kUtf8, "\xF4\x90\x80\x80", {kNone, kNone, kNone, kNone}},
    {"Utf8CutOff", kUtf8, "a\xE3\x82", {'a', kNone, kNone}},
    {"Utf8StrayContinuation",
     kUtf8,
     "\x82"
     "a",
     {kNone, 'a'}},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheCharacters) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Decode(c.encoding, c.bytes), c.characters);
}

INSTANTIATE_TEST_SUITE_P(Ng, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DecodeToUtf8Test, WritesEachByteOfNoCharacterAsOneMark) {
  EXPECT_EQ(DecodeToUtf8(kSjis,
                         "\x83\x41"
                         "A\x80"),
            "\xE3\x82\xA2"
            "A\xFF");
  EXPECT_EQ(DecodeToUtf8(kUtf8,
                         "\xE3\x82"
                         "b"),
            "\xFF\xFF"
            "b");
}

// Every pair of the table gives one character that takes both bytes, or
// none and one byte; no pair decodes to an ASCII or half-width character,
// which would let a trail byte hide a character of its own.
TEST(DecodeTest, EveryPairIsOneCharacterOrNone) {
  int pairs = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      int32_t c = 0;
      const std::size_t n = DecodeCharacter(kSjis, std::string_view(bytes, 2), c);
      if (n == 2) {
        ++pairs;
        EXPECT_GE(c, 0x80) << std::hex << lead << ' ' << trail;
        EXPECT_FALSE(c >= 0xFF61 && c <= 0xFF9F) << std::hex << lead << ' ' << trail;
      } else {
        EXPECT_EQ(n, 1u);
      }
    }
  }
  // JIS X 0208 with the NEC and IBM extensions: well over 7000 pairs.
  EXPECT_GT(pairs, 7000);
}

}  // namespace
}  // namespace kelvane
