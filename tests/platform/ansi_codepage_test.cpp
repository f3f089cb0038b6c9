// Tests of the conversion of typed text to the ANSI code page, CP932: what a
// Japanese keyword becomes, and that every character CP932 lacks and every
// byte that is no character of the input becomes one '?' each.
#include "platform/ansi_codepage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>

namespace {

using kelvane::LocaleCharset;
using kelvane::ToAnsiCodePage;

// One conversion: input, in the encoding that charset names, must come out as the bytes in cp932.
// Both texts are std::string because a case may hold a NUL byte, which would cut a C string short.
struct ConvertCase {
  const char* name;
  std::string input;
  const char* charset;
  std::string cp932;
};

// A failing case is shown by its name.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

// Spells bytes as pairs of hex digits with a space between, so that a failure can be read whatever
// the terminal's encoding: the two bytes of a katakana letter show as "83 41".
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned: where char is signed, 0x83 would be negative and b >> 4 would index before
  // the digits.
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

// The number of '?' in a case tells how the input was split. A well-formed character that CP932
// lacks gives one, as the four-byte emoji does, while the overlong F0 82 82 AC is no character and
// gives one for each of its four bytes. After a bad byte the conversion takes up again at the very
// next one: in E3 E3 82 A2 the first E3 becomes '?' and the other three bytes still make 83 41.
const std::vector<ConvertCase>& ConvertCases() {
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\x80b" would be a single escape too large for a char, not the byte 80 and the letter b. Keep
  // the split when adding a case whose next character is 0 to 9 or a letter from a to f.
  static const std::vector<ConvertCase> cases = {
      {"empty", "", "UTF-8", ""},
      {"ascii", "ID:abc 2009/10/18 \\~", "UTF-8", "ID:abc 2009/10/18 \\~"},
      {"ascii_controls", std::string("a\0b\r\n\t", 6), "UTF-8", std::string("a\0b\r\n\t", 6)},
      {"katakana", "\xE3\x82\xA2", "UTF-8", "\x83\x41"},                           // ア
      {"katakana_word", "\xE3\x82\xB9\xE3\x83\xAC", "UTF-8", "\x83\x58\x83\x8C"},  // スレ
      {"hiragana", "\xE3\x81\x82", "UTF-8", "\x82\xA0"},                           // あ
      {"kanji", "\xE6\xBC\xA2\xE5\xAD\x97", "UTF-8", "\x8A\xBF\x8E\x9A"},          // 漢字
      {"kanji_trail_byte_backslash", "\xE8\xA1\xA8", "UTF-8", "\x95\x5C"},         // 表
      {"kanji_keyword", "\xE5\xAE\xA3\xE4\xBC\x9D", "UTF-8", "\x90\xE9\x93\x60"},  // 宣伝
      {"halfwidth_kana", "\xEF\xBD\xB1", "UTF-8", "\xB1"},                         // ｱ
      {"halfwidth_kana_voiced", "\xEF\xBD\xB6\xEF\xBE\x9E", "UTF-8", "\xB6\xDE"},  // ｶﾞ
      {"fullwidth_tilde", "\xEF\xBD\x9E", "UTF-8", "\x81\x60"},                    // ～
      {"circled_digit_of_cp932", "\xE2\x91\xA0", "UTF-8", "\x87\x40"},             // ①
      {"mixed",
       "ID:\xE3\x82\xA2"
       "b",
       "UTF-8",
       "ID:\x83\x41"
       "b"},
      {"emoji_lacking",
       "a\xF0\x9F\x98\x80"
       "b",
       "UTF-8", "a?b"},
      {"e_acute_lacking", "caf\xC3\xA9", "UTF-8", "caf?"},
      {"hangul_lacking", "\xED\x95\x9C", "UTF-8", "?"},
      {"two_lacking_in_a_row", "\xC3\xA9\xF0\x9F\x98\x80", "UTF-8", "??"},
      {"stray_continuation",
       "a\x80"
       "b",
       "UTF-8", "a?b"},
      {"two_stray_continuations", "\xBF\xBF", "UTF-8", "??"},
      {"truncated_at_end", "a\xE3\x81", "UTF-8", "a??"},
      {"truncated_lead_alone_at_end", "\xE3", "UTF-8", "?"},
      {"truncated_before_ascii",
       "\xE3\x81"
       "a",
       "UTF-8", "??a"},
      {"truncated_before_kana", "\xE3\xE3\x82\xA2", "UTF-8", "?\x83\x41"},
      {"overlong_two_bytes", "\xC0\xAF", "UTF-8", "??"},
      {"overlong_three_bytes", "\xE0\x80\xAF", "UTF-8", "???"},
      {"overlong_four_bytes", "\xF0\x82\x82\xAC", "UTF-8", "????"},
      {"surrogate", "\xED\xA0\x80", "UTF-8", "???"},
      {"beyond_unicode", "\xF4\x90\x80\x80", "UTF-8", "????"},
      {"invalid_lead_f5", "\xF5\x80", "UTF-8", "??"},
      {"byte_ff_then_kana", "\xFF\xE3\x82\xA2", "UTF-8", "?\x83\x41"},
      {"shift_jis_bytes_are_no_utf8", "\x83\x41", "UTF-8", "?A"},
      {"charset_name_utf8_without_dash", "\xE3\x82\xA2", "UTF8", "\x83\x41"},
      {"charset_name_lower_case", "\xE3\x82\xA2\xC3\xA9", "utf-8", "\x83\x41?"},
      {"euc_jp_kana", "\xA5\xA2", "EUC-JP", "\x83\x41"},
      {"euc_jp_kanji", "ab\xB4\xC1\xBB\xFA", "EUC-JP", "ab\x8A\xBF\x8E\x9A"},
      {"euc_jp_halfwidth_kana", "\x8E\xB1", "EUC-JP", "\xB1"},
#ifndef _WIN32
      // JIS X 0212 characters take three bytes; CP932 lacks these two.
      // Windows' EUC-JP has no three-byte characters at all.
      {"euc_jp_three_byte_char_lacking", "a\x8F\xB0\xA1z", "EUC-JP", "a?z"},
      {"euc_jp_inverted_exclamation_lacking", "\x8F\xA2\xC2", "EUC-JP", "?"},
#endif
      {"euc_jp_invalid_byte",
       "a\xFF"
       "b",
       "EUC-JP", "a?b"},
      {"euc_jp_truncated_at_end", "a\xA5", "EUC-JP", "a?"},
      {"shift_jis_input", "\x83\x41\x95\x5C", "SHIFT_JIS", "\x83\x41\x95\x5C"},
      {"unknown_charset_keeps_ascii_only", "ab\xE3\x82\xA2", "NO-SUCH-CHARSET", "ab???"},
  };
  return cases;
}

class ToAnsiCodePageTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ToAnsiCodePageTest, ConvertsToCp932) {
  const ConvertCase& c = GetParam();
  const std::string got = ToAnsiCodePage(c.input, c.charset);
  // Equal hex means equal bytes, NUL bytes and length included, and on a mismatch both sides print
  // legibly.
  EXPECT_EQ(Hex(got), Hex(c.cp932)) << "from " << c.charset << ": " << Hex(c.input);
}

// Test names may hold only letters, digits and underscores and must be unique within the suite, so
// each case's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(AnsiCodePage, ToAnsiCodePageTest, ::testing::ValuesIn(ConvertCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// Leaves the charset out; the stray 80 after the kana shows that a byte that is no character
// becomes '?' on this path too.
TEST(ToAnsiCodePageTest, UsesUtf8WhenNoCharsetIsGiven) { EXPECT_EQ(ToAnsiCodePage("\xE3\x82\xA2\x80"), "\x83\x41?"); }

TEST(ToAnsiCodePageTest, LongTextConvertsWhole) {
  // More than the converter's working chunk, so it goes out in several.
  std::string input;
  // Each round takes 8 bytes in (a kana of three, an x, an emoji of four) and gives 4 out (two,
  // one and a '?'), so 8000 bytes must become 4000 with nothing lost or doubled between chunks.
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    input += "\xE3\x82\xA2x\xF0\x9F\x98\x80";
    expected += "\x83\x41x?";
  }
  EXPECT_EQ(ToAnsiCodePage(input), expected);
}

TEST(LocaleCharsetTest, TheCLocaleCountsAsUtf8) {
  // Copied into a string, since a later setlocale call may overwrite the text the returned pointer
  // refers to.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_STREQ(LocaleCharset(), "UTF-8");
  // Not every system has this locale; a null return leaves the current one in place, and the check
  // is skipped.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
    EXPECT_STREQ(LocaleCharset(), "UTF-8");
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above are EXPECTs, which let a failing test still get here; the one ASSERT can only
  // stop it before the locale has changed.
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
