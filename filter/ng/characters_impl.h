// The decoding behind filter/ng/characters.h, inline: it runs for every
// character of every piece an option looks at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {
namespace characters {

// The CP932 table (filter/ng/characters.cpp, from the build's table):
// single bytes give the character, -1 for none, -2 for a lead byte; pairs
// [lead index][trail - 0x40] give the character, 0 for none.
extern const int32_t kCp932SingleBytes[256];
extern const uint16_t kCp932Pairs[60][189];

constexpr int32_t kLeadByte = -2;

inline std::size_t DecodeCp932(std::string_view bytes, int32_t& character) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const int32_t single = kCp932SingleBytes[lead];
  if (single != kLeadByte) {
    character = single;
    return 1;
  }
  character = kNoCharacter;
  if (bytes.size() < 2) return 1;
  const auto trail = static_cast<unsigned char>(bytes[1]);
  if (trail < 0x40 || trail > 0xFC) return 1;
  const unsigned row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  const uint16_t pair = kCp932Pairs[row][trail - 0x40];
  if (pair == 0) return 1;
  character = pair;
  return 2;
}

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
inline std::size_t DecodeUtf8(std::string_view bytes, int32_t& character) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  character = kNoCharacter;
  if (b0 < 0x80) {
    character = b0;
    return 1;
  }
  std::size_t length = 0;
  int32_t value = 0;
  int32_t least = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, value = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, value = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, value = b0 & 0x07, least = 0x10000;
  } else {
    return 1;
  }
  if (bytes.size() < length) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return 1;
    value = (value << 6) | (b & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 1;
  character = value;
  return length;
}

}  // namespace characters

inline std::size_t DecodeCharacter(TextEncoding encoding, std::string_view bytes, int32_t& character) {
  return encoding == TextEncoding::kUtf8 ? characters::DecodeUtf8(bytes, character)
                                         : characters::DecodeCp932(bytes, character);
}

inline void AppendUtf8(int32_t character, std::string& out) {
  const auto c = static_cast<uint32_t>(character);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace kelvane
