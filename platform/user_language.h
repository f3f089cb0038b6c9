// The language a person reads the programs' own texts in: Japanese or
// English, the two the programs have.
#pragma once

#include <string_view>

namespace kelvane {

enum class MessageLanguage { kEnglish, kJapanese };

// On POSIX the language gettext would choose where only a Japanese catalog
// exists, from the messages locale that setlocale(LC_ALL, "") has set (call
// that first): English under C or POSIX; otherwise the entries of LANGUAGE
// in turn, or the locale's own name where LANGUAGE is empty, Japanese at the
// first "ja" one unless a "C" comes before it. On Windows the user's UI
// language.
MessageLanguage UserMessageLanguage();

// The POSIX rule above, on the messages locale's name and LANGUAGE's value
// (null or empty for none).
MessageLanguage MessageLanguageOf(std::string_view messagesLocale, const char* languageList);

}  // namespace kelvane
