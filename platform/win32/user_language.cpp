/*
 * Gives Japanese messages when the primary part of the user's Windows interface language is
 * Japanese, English otherwise.
 */
#include <windows.h>

#include "platform/user_language.h"

namespace kelvane {

MessageLanguage UserMessageLanguage() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? MessageLanguage::kJapanese
                                                                      : MessageLanguage::kEnglish;
}

}  // namespace kelvane
