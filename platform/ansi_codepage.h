// Text typed by the user becomes bytes of the ANSI code page, CP932
// (Microsoft's Shift-JIS), so that a keyword typed in Japanese matches the
// Shift-JIS files the tool works on. Files themselves are never converted.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Converts text in the given charset (an iconv name) to CP932, through the
// system's own tables: iconv's on POSIX, which also take the Unicode forms
// of JIS (U+301C WAVE DASH, U+2212 MINUS SIGN, ...) to the CP932 bytes, and
// Windows' own without best fit, which give '?' for those. Each
// character that CP932 cannot hold and each byte that is no valid character
// of the input becomes '?'. For UTF-8 a character is one whole, well-formed
// sequence; an overlong form, a surrogate or a stray continuation byte is one
// invalid byte at a time.
std::string ToAnsiCodePage(std::string_view text, const char* fromCharset = "UTF-8");

// The charset the command line's arguments come in, as iconv names it. On
// POSIX it is the user's locale's; the C locale's ASCII is taken as UTF-8,
// of which it is a part, so that a script run without any locale set still
// passes Japanese keywords through. On Windows it is always UTF-8, which
// the arguments are made from the system's UTF-16 (see terminal.h).
const char* LocaleCharset();

}  // namespace kelvane
