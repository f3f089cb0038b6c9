// UTF-8, the program's own text, and UTF-16, the text of every wide call of
// the system, converted into each other at the user-interface boundary.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// A lone surrogate, which a file name may hold, becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// Each byte that begins no well-formed UTF-8 sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace kelvane
