// Below AVX-512, a row of one byte occurs wherever its byte does, and is
// sought apart from the others, as a set of bytes.
#pragma once

#include <cstddef>

#include "filter/match/matcher.h"

namespace kelvane::match {

// The scans of each level: the plain one, SSE2's for at most four bytes
// (byte_rows_sse2.cpp), AVX2's for any number (byte_rows_avx2.cpp).
bool ByteRowsHoldPlain(const KeywordMatcher& m, const char* piece, std::size_t length);
bool FewByteRowsHoldSse2(const KeywordMatcher& m, const char* piece, std::size_t length);
bool ByteRowsHoldAvx2(const KeywordMatcher& m, const char* piece, std::size_t length);

}  // namespace kelvane::match
