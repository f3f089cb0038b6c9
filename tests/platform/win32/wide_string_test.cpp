// Tests of the UTF-8 and UTF-16 conversions at the Windows API's boundary:
// Japanese names and characters outside the BMP both ways, and malformed
// input on either side never turning into another, valid name.
#include "platform/wide_string.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using kelvane::Utf8ToWide;
using kelvane::WideToUtf8;

struct RoundTripCase {
  const char* name;
  std::string utf8;
  std::wstring wide;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper bits 0x3D and lower ten
// bits 0x200 give D83D and DE00. The embedded NUL needs its length of 3 given, or the string would
// end after the a.
const RoundTripCase kRoundTrips[] = {
    {"empty", "", L""},
    {"ascii", "thread.txt", L"thread.txt"},
    {"hiragana_name", "\xE3\x81\x86.txt", L"\u3046.txt"},                 // う.txt
    {"output_name", "\xE3\x81\x86J.txt", L"\u3046J.txt"},                 // うJ.txt
    {"kanji_and_spaces", "\xE6\x97\xA5 \xE8\xA8\x98", L"\u65E5 \u8A18"},  // 日 記
    {"halfwidth_kana", "\xEF\xBD\xB1", L"\uFF71"},
    {"outside_bmp", "a\xF0\x9F\x98\x80z", std::wstring(L"a\xD83D\xDE00z")},  // a😀z
    {"embedded_nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    {"drive_path", "Z:\\logs\\\xE3\x81\x86.txt", L"Z:\\logs\\\u3046.txt"},
};

class WideStringRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(WideStringRoundTrip, ConvertsBothWays) {
  const RoundTripCase& c = GetParam();
  EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
  EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(WideString, WideStringRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& p) { return std::string(p.param.name); });

struct MalformedUtf8Case {
  const char* name;
  std::string utf8;
  std::wstring wide;
};

void PrintTo(const MalformedUtf8Case& c, std::ostream* os) { *os << c.name; }

// Each undecodable byte here gives its own U+FFFD: the cut-off E3 81 gives two, the encoded
// surrogate ED A0 80 three.
const MalformedUtf8Case kMalformedUtf8[] = {
    {"stray_continuation", "a\x80z", L"a\uFFFDz"},
    {"truncated_at_end", "a\xE3\x81", L"a\uFFFD\uFFFD"},
    {"shift_jis_bytes", "\x82\xA0", L"\uFFFD\uFFFD"},
    {"surrogate_encoded", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
};

class WideStringMalformedUtf8 : public ::testing::TestWithParam<MalformedUtf8Case> {};

// Checked one way only, as U+FFFD no longer tells which bytes it replaced.
TEST_P(WideStringMalformedUtf8, GivesReplacementCharacters) {
  const MalformedUtf8Case& c = GetParam();
  EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
}

INSTANTIATE_TEST_SUITE_P(WideString, WideStringMalformedUtf8, ::testing::ValuesIn(kMalformedUtf8),
                         [](const auto& p) { return std::string(p.param.name); });

// A high half followed by z and a low half on its own both become EF BF BD, which is U+FFFD in
// UTF-8, and the z is kept.
TEST(WideStringTest, LoneSurrogateBecomesReplacementCharacter) {
  EXPECT_EQ(WideToUtf8(std::wstring(L"a\xD800z")), "a\xEF\xBF\xBDz");
  EXPECT_EQ(WideToUtf8(std::wstring(L"\xDC00")), "\xEF\xBF\xBD");
}

}  // namespace
