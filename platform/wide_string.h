// Text crosses the Windows API as UTF-16; inside the program it is UTF-8,
// the same on both systems, so that a name like "う.txt" is the same bytes
// wherever the filter splits and joins it. The one pair of conversions at
// that edge, for the platform's Win32 side and the Windows dialog alike;
// only the Windows build defines them.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// UTF-8 to UTF-16. Each byte that is no part of a well-formed sequence
// becomes one U+FFFD, so such a name names no file rather than another one.
std::wstring Utf8ToWide(std::string_view text);

// UTF-16 to UTF-8. A lone surrogate (NTFS allows them in names) becomes
// U+FFFD.
std::string WideToUtf8(std::wstring_view text);

}  // namespace kelvane
