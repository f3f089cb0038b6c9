// With AVX-512 (BW and VBMI), every row is sought by a window of up to four
// of its bytes (the ones a thread log holds least): 64 offsets at a time,
// each byte of the text looks up, in an exact table of 256 entries for its
// place in the window, which of eight buckets of rows have that byte there;
// an offset where some bucket has all of its window's bytes is a candidate,
// whose window is looked up among the rows' windows and each row of that
// window compared in full.
#pragma once

#include <cstddef>

#include "filter/match/matcher.h"

namespace kelvane::match {

// Builds the tables and the windows of every row.
void BuildFingerprint(KeywordMatcher& m);

// Whether a row whose window starts at offset p, in one of the buckets of
// bits, occurs there.
bool WindowRowOccursAt(const KeywordMatcher& m, const char* piece, std::size_t length, std::size_t p, unsigned bits);

// The scan (fingerprint_avx512.cpp).
bool FingerprintHoldsAvx512(const KeywordMatcher& m, const char* piece, std::size_t length);

}  // namespace kelvane::match
