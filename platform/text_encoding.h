// The encoding of a text file, judged from the bytes it begins with, as
// stored. Only typed and listed keywords are ever converted between the two
// encodings the tool knows; the files themselves never are.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvane {

enum class TextEncoding {
  kCp932,  // Shift-JIS as Microsoft's code page 932 has it
  kUtf8,
  kUtf16,  // either byte order: refused, never read as text
};

// The bytes of a file's start that its encoding is judged from.
inline constexpr std::size_t kEncodingSampleSize = 64 * 1024;

// The byte order mark a UTF-8 file may begin with.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The encoding of a file whose first bytes are start: at most
// kEncodingSampleSize of them, and wholeFile when they are all of the file.
// UTF-16 when it begins FF FE or FE FF; UTF-8 when it begins with kUtf8Bom,
// or when start holds a byte of 0x80 or more and is all strict UTF-8 (no
// overlong form, no surrogate, nothing past U+10FFFF), a character cut at
// start's end counting as valid unless wholeFile; otherwise CP932.
TextEncoding DetectTextEncoding(std::string_view start, bool wholeFile);

// The length of the longest start of text, at most max bytes, that ends
// where a character of encoding ends, text beginning at a character's
// start: a character that byte max, or the end of text, would cut is left
// out whole. A CP932 character is a lead byte (0x81 to 0x9F, 0xE0 to 0xFC)
// and the trail byte after it (0x40 to 0x7E, 0x80 to 0xFC); a lead byte
// that ends text may still have its trail byte to come. A UTF-8 character
// is one well-formed sequence, and the start of one that text's end cuts
// is one too. Any other byte is a character of its own.
std::size_t WholeCharacterLength(std::string_view text, std::size_t max, TextEncoding encoding);

}  // namespace kelvane
