// The language of the programs' own texts, chosen from the messages locale
// and LANGUAGE as gettext chooses a catalog where only a Japanese one
// exists (so that the dialog, which has no catalog, speaks as kelvane-cli
// does).
#include "platform/user_language.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using kelvane::MessageLanguage;
using kelvane::MessageLanguageOf;

struct LanguageCase {
  const char* name;
  const char* locale;    // as setlocale names the messages category
  const char* language;  // LANGUAGE, null for unset
  MessageLanguage expected;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

constexpr MessageLanguage kEn = MessageLanguage::kEnglish;
constexpr MessageLanguage kJa = MessageLanguage::kJapanese;

const LanguageCase kCases[] = {
    {"japanese_locale", "ja_JP.UTF-8", nullptr, kJa},
    {"japanese_locale_other_spelling", "ja_JP.utf8", nullptr, kJa},
    {"japanese_locale_euc", "ja_JP.eucJP", nullptr, kJa},
    {"language_alone", "ja", nullptr, kJa},
    {"c_locale", "C", nullptr, kEn},
    {"posix_locale", "POSIX", nullptr, kEn},
    {"no_locale_name", "", nullptr, kEn},
    {"c_utf8_locale", "C.UTF-8", nullptr, kEn},
    {"english_locale", "en_US.UTF-8", nullptr, kEn},
    {"a_name_that_begins_ja_is_no_japanese", "jam_XX.UTF-8", nullptr, kEn},
    {"empty_language_is_unset", "ja_JP.UTF-8", "", kJa},
    {"language_over_the_locale", "ja_JP.UTF-8", "en", kEn},
    {"language_japanese_under_c_utf8", "C.UTF-8", "ja", kJa},
    {"language_ignored_under_c", "C", "ja", kEn},
    {"language_ignored_under_posix", "POSIX", "ja_JP", kEn},
    {"language_without_a_catalog_is_passed_over", "ja_JP.UTF-8", "en:ja", kJa},
    {"language_of_others_only", "ja_JP.UTF-8", "fr:de", kEn},
    {"c_in_language_ends_the_search", "ja_JP.UTF-8", "C:ja", kEn},
    {"language_with_territory", "en_US.UTF-8", "de:ja_JP", kJa},
    {"empty_entries_are_passed_over", "C.UTF-8", "::ja", kJa},
};

class MessageLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(MessageLanguageTest, IsChosenAsGettextChoosesACatalog) {
  const LanguageCase& c = GetParam();
  EXPECT_EQ(MessageLanguageOf(c.locale, c.language), c.expected)
      << c.locale << ", LANGUAGE=" << (c.language ? c.language : "(unset)");
}

INSTANTIATE_TEST_SUITE_P(UserLanguage, MessageLanguageTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
