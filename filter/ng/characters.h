// The characters of a piece in the log's encoding, for the options that
// match on characters rather than bytes.
//
// CP932 is decoded by one table on every system: the one that glibc's iconv
// CP932 gives on the machine that builds (cmake/cp932_table.cmake), compiled
// into the Linux and the Windows build alike. Where it parts from Windows'
// own table, it is the one taken: 0x80, 0xA0 and 0xFD to 0xFF begin no
// character (Windows gives U+0080, U+F8F0 to U+F8F3), and the pairs glibc
// lacks begin none either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_encoding.h"

namespace kelvane {

// A byte that begins no character of the encoding, one cut off at the
// piece's end included: one character of its own that matches nothing.
inline constexpr int32_t kNoCharacter = -1;

// The character at the start of bytes (not empty) in encoding (CP932 or
// UTF-8): its code point, or kNoCharacter for one byte. Gives the bytes it
// takes, 1 or more.
inline std::size_t DecodeCharacter(TextEncoding encoding, std::string_view bytes, int32_t& character);

// The byte that stands for a kNoCharacter in decoded UTF-8 text: it is no
// part of any UTF-8 character, so nothing valid matches it or across it.
inline constexpr char kNoCharacterByte = '\xFF';

// Appends the UTF-8 form of a code point (0 to U+10FFFF, no surrogate).
inline void AppendUtf8(int32_t character, std::string& out);

// bytes decoded and written again as UTF-8, each kNoCharacter as
// kNoCharacterByte.
std::string DecodeToUtf8(TextEncoding encoding, std::string_view bytes);

}  // namespace kelvane

#include "filter/ng/characters_impl.h"
