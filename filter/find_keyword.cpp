/*
 * Tries each start offset in turn; the text's terminator mismatches any pattern byte, so no
 * compare reads past it.
 */
#include "filter/find_keyword.h"

namespace kelvane {

int32_t FindKeyword(const char* text, const char* pattern) {
  if (text[0] == '\0' || pattern[0] == '\0') return -1;
  for (int32_t i = 0; text[i] != '\0'; ++i) {
    int32_t j = 0;
    while (pattern[j] != '\0' && text[i + j] == pattern[j]) ++j;
    if (pattern[j] == '\0') return i;
  }
  return -1;
}

}  // namespace kelvane
