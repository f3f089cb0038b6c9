/*
 * Holds the CP932 tables and rewrites encoded text as UTF-8, character by character.
 */
#include "filter/ng/characters.h"

namespace kelvane {
namespace characters {

// Declared in filter/ng/characters_impl.h.
#include "filter/ng/cp932_table.inc"

}  // namespace characters

std::string DecodeToUtf8(TextEncoding encoding, std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    int32_t c = 0;
    // At least one byte is removed each time, so the loop ends.
    bytes.remove_prefix(DecodeCharacter(encoding, bytes, c));
    if (c == kNoCharacter) {
      out += kNoCharacterByte;
    } else {
      AppendUtf8(c, out);
    }
  }
  return out;
}

}  // namespace kelvane
