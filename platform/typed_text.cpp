/*
 * Cuts text into UTF-8 sequences, handling ASCII itself and leaving other characters to the
 * caller's converter.
 */
#include "platform/typed_text.h"

#include "platform/utf8_sequence.h"

namespace kelvane {
namespace {

constexpr char kReplacement = '?';

}  // namespace

std::vector<TypedCharacter> SplitTypedTextWith(std::string_view text, const CharacterToAnsi& toAnsi) {
  std::vector<TypedCharacter> characters;
  while (!text.empty()) {
    const std::size_t n = Utf8SequenceLength(text);
    // A malformed byte is taken alone with length 1, so the loop still advances.
    TypedCharacter c{n == 0 ? 1 : n, n != 0, false, std::string()};
    if (c.valid && static_cast<unsigned char>(text.front()) < 0x80) {
      c.ansi.assign(1, text.front());
      c.mapped = true;
    } else if (c.valid) {
      c.mapped = toAnsi(text.substr(0, n), c.ansi);
    }
    // mapped stays false, which tells this '?' from a typed one.
    if (!c.mapped) c.ansi.assign(1, kReplacement);
    text.remove_prefix(c.length);
    characters.push_back(std::move(c));
  }
  return characters;
}

}  // namespace kelvane
