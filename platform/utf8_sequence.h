// The shape of one UTF-8 character, which both sides of the platform layer
// need where text crosses to the system: the POSIX side to step over a
// character iconv refused, the Win32 side to decode UTF-8 itself.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/utf8_sequence.h is the platform layer's own; include the headers of platform/ instead"
#endif

#include <cstddef>
#include <string_view>

namespace kelvane {

// Length of the well-formed UTF-8 sequence at the start of text (1 to 4), or
// 0 when its first byte begins none: overlong forms, surrogates and values
// past U+10FFFF are no characters. text must not be empty.
std::size_t Utf8SequenceLength(std::string_view text);

// Whether the whole of text is well-formed UTF-8 (an empty text is).
bool IsWellFormedUtf8(std::string_view text);

}  // namespace kelvane
