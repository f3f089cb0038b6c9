// A few rows (at most kFewRows, of two bytes or more), each sought by its
// single rarest pair at every offset: wide compares of the pairs beat the
// look-ups of a table when the rows are so few.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/match/matcher.h"

namespace kelvane::match {

// Chooses each row's pair.
void BuildFewRows(KeywordMatcher& m);

// Whether one of the rows occurs with its chosen pair at offset i of the
// text.
bool FewRowAt(const KeywordMatcher& m, const char* text, std::size_t length, std::size_t i);

// The scans of each level: the plain one for any count of rows, the others
// with Rows, the count, fixed at compile time (few_rows_sse2.cpp,
// few_rows_avx2.cpp).
bool FewRowsHoldPlain(const KeywordMatcher& m, const char* text, std::size_t length);
template <int32_t Rows>
bool FewRowsHoldSse2(const KeywordMatcher& m, const char* text, std::size_t length);
template <int32_t Rows>
bool FewRowsHoldAvx2(const KeywordMatcher& m, const char* text, std::size_t length);

}  // namespace kelvane::match
