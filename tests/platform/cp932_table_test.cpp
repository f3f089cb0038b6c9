// The CP932 conversion table of typed text, on the characters where the
// systems' tables are known to part: the characters that CP932 holds in
// Microsoft's table and the ones a Unicode table of JIS gives for the same
// bytes. Linux (iconv) takes both forms to the CP932 bytes; Windows takes
// only Microsoft's form, since anything else would be a best fit, which it
// is told not to make. On each system the input methods give that system's
// own form, so a typed keyword finds its bytes on either.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/ansi_codepage.h"

namespace {

struct TableCase {
  const char* name;
  const char* utf8;
  const char* linux;
  const char* windows;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

const TableCase kTableCases[] = {
    // The same on both systems.
    {"fullwidth_tilde", "\xEF\xBD\x9E", "\x81\x60", "\x81\x60"},            // U+FF5E
    {"parallel_to", "\xE2\x88\xA5", "\x81\x61", "\x81\x61"},                // U+2225
    {"fullwidth_hyphen_minus", "\xEF\xBC\x8D", "\x81\x7C", "\x81\x7C"},     // U+FF0D
    {"fullwidth_cent", "\xEF\xBF\xA0", "\x81\x91", "\x81\x91"},             // U+FFE0
    {"fullwidth_pound", "\xEF\xBF\xA1", "\x81\x92", "\x81\x92"},            // U+FFE1
    {"fullwidth_not", "\xEF\xBF\xA2", "\x81\xCA", "\x81\xCA"},              // U+FFE2
    {"horizontal_bar", "\xE2\x80\x95", "\x81\x5C", "\x81\x5C"},             // U+2015
    {"fullwidth_reverse_solidus", "\xEF\xBC\xBC", "\x81\x5F", "\x81\x5F"},  // U+FF3C
    {"fullwidth_broken_bar", "\xEF\xBF\xA4", "\xFA\x55", "\xFA\x55"},       // U+FFE4
    {"katakana_middle_dot", "\xE3\x83\xBB", "\x81\x45", "\x81\x45"},        // U+30FB
    {"circled_one_nec_row_13", "\xE2\x91\xA0", "\x87\x40", "\x87\x40"},     // U+2460
    {"parenthesized_stock", "\xE3\x88\xB1", "\x87\x8A", "\x87\x8A"},        // U+3231
    {"small_roman_one_ibm", "\xE2\x85\xB0", "\xFA\x40", "\xFA\x40"},        // U+2170
    {"approximately_equal", "\xE2\x89\x92", "\x81\xE0", "\x81\xE0"},        // U+2252
    {"because", "\xE2\x88\xB5", "\x81\xE6", "\x81\xE6"},                    // U+2235
    {"backslash_is_backslash", "\\", "\\", "\\"},
    {"tilde_is_tilde", "~", "~", "~"},
    {"euro_lacking", "\xE2\x82\xAC", "?", "?"},    // U+20AC
    {"middle_dot_lacking", "\xC2\xB7", "?", "?"},  // U+00B7
    {"broken_bar_lacking", "\xC2\xA6", "?", "?"},  // U+00A6
    // The Unicode-of-JIS forms: Linux takes them to the CP932 bytes, Windows
    // gives '?'.
    {"wave_dash", "\xE3\x80\x9C", "\x81\x60", "?"},             // U+301C
    {"double_vertical_line", "\xE2\x80\x96", "\x81\x61", "?"},  // U+2016
    {"minus_sign", "\xE2\x88\x92", "\x81\x7C", "?"},            // U+2212
    {"cent_sign", "\xC2\xA2", "\x81\x91", "?"},                 // U+00A2
    {"pound_sign", "\xC2\xA3", "\x81\x92", "?"},                // U+00A3
    {"not_sign", "\xC2\xAC", "\x81\xCA", "?"},                  // U+00AC
    {"em_dash", "\xE2\x80\x94", "\x81\x5C", "?"},               // U+2014
    {"yen_sign", "\xC2\xA5", "\\", "?"},                        // U+00A5
    {"overline", "\xE2\x80\xBE", "~", "?"},                     // U+203E
};

class Cp932TableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(Cp932TableTest, GivesTheSystemsBytes) {
  const TableCase& c = GetParam();
#ifdef _WIN32
  const std::string expected = c.windows;
#else
  const std::string expected = c.linux;
#endif
  EXPECT_EQ(kelvane::ToAnsiCodePage(c.utf8), expected);
}

INSTANTIATE_TEST_SUITE_P(AnsiCodePage, Cp932TableTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
