#include "platform/user_language.h"

namespace kelvane {

MessageLanguage MessageLanguageOf(std::string_view messagesLocale, const char* languageList) {
  if (messagesLocale.empty() || messagesLocale == "C" || messagesLocale == "POSIX") return MessageLanguage::kEnglish;
  std::string_view list = languageList != nullptr && *languageList != '\0' ? languageList : messagesLocale;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    // "C" ends the search with the programs' own English; an entry of a
    // language without a catalog is passed over.
    if (entry == "C" || entry == "POSIX") return MessageLanguage::kEnglish;
    if (entry == "ja" ||
        (entry.starts_with("ja") && entry.size() > 2 && (entry[2] == '_' || entry[2] == '.' || entry[2] == '@')))
      return MessageLanguage::kJapanese;
  }
  return MessageLanguage::kEnglish;
}

}  // namespace kelvane
