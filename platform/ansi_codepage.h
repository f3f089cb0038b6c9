// Text typed by the user becomes bytes of the ANSI code page, CP932
// (Microsoft's Shift-JIS), so that a keyword typed in Japanese matches the
// Shift-JIS files the tool works on; keywords also go between CP932 and
// UTF-8, so that they match a file in either. Files themselves are never
// converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// Converts text in the given charset (an iconv name) to CP932, through the
// system's own tables: iconv's on POSIX, which also take the Unicode forms
// of JIS (U+301C WAVE DASH, U+2212 MINUS SIGN, ...) to the CP932 bytes, and
// Windows' own without best fit, which give '?' for those. Each
// character that CP932 cannot hold and each byte that is no valid character
// of the input becomes '?'. A character that the tables turn into nothing
// (glibc's drop the tag characters U+E0000 to U+E007F) is one CP932 lacks. For UTF-8 a character is one whole,
// well-formed sequence; an overlong form, a surrogate or a stray continuation byte is one invalid byte at a time.
std::string ToAnsiCodePage(std::string_view text, const char* fromCharset = "UTF-8");

// One character of typed UTF-8 text, or one byte of it that begins no
// character, with the CP932 form ToAnsiCodePage gives it.
struct TypedCharacter {
  std::size_t length;  // bytes of the text it takes
  bool valid;          // false for a byte that begins no character
  bool mapped;         // CP932 holds it (false too for a byte that is no character)
  std::string ansi;    // its CP932 bytes; "?" where it is not mapped
};

// The characters of UTF-8 text one by one, in order; their ansi forms
// joined are ToAnsiCodePage(text).
std::vector<TypedCharacter> SplitTypedText(std::string_view text);

// How a strict conversion of a keyword between CP932 and UTF-8 ended.
enum class KeywordConversion {
  kConverted,
  kUnmappable,  // a character the target encoding lacks
  kInvalid,     // bytes that are no text of the source encoding
};

// Converts the whole of text, CP932 to UTF-8 or UTF-8 to CP932, through the
// same tables as ToAnsiCodePage (a character they turn into nothing is
// unmappable). out holds the result only for kConverted; nothing is
// replaced.
KeywordConversion Cp932ToUtf8(std::string_view text, std::string& out);
KeywordConversion Utf8ToCp932(std::string_view text, std::string& out);

// Converts text in the given charset (an iconv name) to UTF-8, each byte
// that is no valid character of it becoming '?'; UTF-8 text is given back
// as it is, invalid bytes included.
std::string ToUtf8(std::string_view text, const char* fromCharset);

// The charset the command line's arguments come in, as iconv names it. On
// POSIX it is the user's locale's; the C locale's ASCII is taken as UTF-8,
// of which it is a part, so that a script run without any locale set still
// passes Japanese keywords through. On Windows it is always UTF-8, which
// the arguments are made from the system's UTF-16 (see terminal.h).
const char* LocaleCharset();

}  // namespace kelvane
