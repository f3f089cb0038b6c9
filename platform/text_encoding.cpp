#include "platform/text_encoding.h"

#include "platform/utf8_sequence.h"

namespace kelvane {
namespace {

// True when the bytes from a lead byte on are the start of a well-formed
// sequence that the end of text cuts short.
bool IsCutSequence(std::string_view rest) {
  // Completed with the smallest continuation bytes the lead byte allows, a
  // cut sequence becomes whole; one that is wrong already stays wrong.
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t need = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
  }
  if (need == 0 || rest.size() >= need) return false;
  char whole[4];
  for (std::size_t i = 0; i < need; ++i) {
    if (i < rest.size()) {
      whole[i] = rest[i];
    } else if (i == 1 && lead == 0xE0) {
      whole[i] = static_cast<char>(0xA0);
    } else if (i == 1 && lead == 0xF0) {
      whole[i] = static_cast<char>(0x90);
    } else {
      whole[i] = static_cast<char>(0x80);
    }
  }
  return Utf8SequenceLength(std::string_view(whole, need)) == need;
}

}  // namespace

TextEncoding DetectTextEncoding(std::string_view start, bool wholeFile) {
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return TextEncoding::kUtf16;
  if (start.starts_with(kUtf8Bom)) return TextEncoding::kUtf8;
  bool high = false;
  std::size_t i = 0;
  while (i < start.size()) {
    if (static_cast<unsigned char>(start[i]) < 0x80) {
      ++i;
      continue;
    }
    high = true;
    const std::size_t n = Utf8SequenceLength(start.substr(i));
    if (n == 0) {
      if (!wholeFile && IsCutSequence(start.substr(i))) break;
      return TextEncoding::kCp932;
    }
    i += n;
  }
  return high ? TextEncoding::kUtf8 : TextEncoding::kCp932;
}

namespace {

constexpr bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsCp932Trail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// The bytes of the character at the start of rest, or 0 when the end of
// rest cuts it.
std::size_t CharacterLength(std::string_view rest, TextEncoding encoding) {
  const auto first = static_cast<unsigned char>(rest[0]);
  if (first < 0x80) return 1;
  if (encoding == TextEncoding::kCp932) {
    if (!IsCp932Lead(first)) return 1;
    if (rest.size() == 1) return 0;
    return IsCp932Trail(static_cast<unsigned char>(rest[1])) ? 2 : 1;
  }
  if (encoding == TextEncoding::kUtf8) {
    const std::size_t n = Utf8SequenceLength(rest);
    if (n != 0) return n;
    return IsCutSequence(rest) ? 0 : 1;
  }
  return 1;
}

}  // namespace

std::size_t WholeCharacterLength(std::string_view text, std::size_t max, TextEncoding encoding) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t n = CharacterLength(text.substr(at), encoding);
    if (n == 0 || at + n > max) break;
    at += n;
  }
  return at;
}

}  // namespace kelvane
