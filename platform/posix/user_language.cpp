/*
 * Derives the message language from the process's locale and LANGUAGE.
 */
#include <clocale>
#include <cstdlib>

#include "platform/user_language.h"

namespace kelvane {

MessageLanguage UserMessageLanguage() {
  // A null argument only queries the locale, changing nothing.
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  return MessageLanguageOf(locale != nullptr ? locale : "C", std::getenv("LANGUAGE"));
}

}  // namespace kelvane
