// What "a keyword occurs" means: the plain substring search, byte for byte.
//
// The pass itself asks a KeywordMatcher, which must answer as this does for
// every keyword row; the tests, the fuzz targets and the benchmark's
// every-pair baseline hold it to this.
#pragma once

#include <cstdint>

namespace kelvane {

// The offset of the first occurrence of pattern in text, or -1. An empty text
// or an empty pattern gives -1. Byte for byte, case-sensitive, with no regard
// for double-byte characters; the search stops at the text's terminator.
int32_t FindKeyword(const char* text, const char* pattern);

}  // namespace kelvane
