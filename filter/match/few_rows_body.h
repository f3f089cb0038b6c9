// The scan of the few rows, written once over a vector of Bytes::kWidth
// bytes: the kernel file of each level (few_rows_sse2.cpp,
// few_rows_avx2.cpp) includes it, after the headers it needs, inside the
// region of that level's target. Everything here is a template of Bytes, so
// that no level's code is shared with another's.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "filter/match/few_rows.h"
#include "filter/match/matcher.h"

namespace kelvane::match {

// The offsets at..at + kWidth - 1 of the text where one of the rows has its
// pair, one bit each.
template <class Bytes, int32_t Rows>
uint32_t FewPairsAt(const typename Bytes::Vector* first, const typename Bytes::Vector* second, const char* at) {
  const typename Bytes::Vector a = Bytes::Load(at);
  const typename Bytes::Vector b = Bytes::Load(at + 1);
  typename Bytes::Vector hit = Bytes::And(Bytes::Equal(a, first[0]), Bytes::Equal(b, second[0]));
  for (int32_t r = 1; r < Rows; ++r) {
    hit = Bytes::Or(hit, Bytes::And(Bytes::Equal(a, first[r]), Bytes::Equal(b, second[r])));
  }
  return Bytes::Mask(hit);
}

// Whether a row occurs at one of the offsets at + k, for the bits k of
// pairs.
template <class Bytes>
bool AnyFewRowAt(const KeywordMatcher& m, const char* text, std::size_t length, std::size_t at, uint32_t pairs) {
  for (; pairs != 0; pairs &= pairs - 1) {
    if (FewRowAt(m, text, length, at + static_cast<std::size_t>(std::countr_zero(pairs)))) return true;
  }
  return false;
}

// The scan, kWidth offsets at a time; length is at least kWidth + 1, since
// the pairs at kWidth offsets take the bytes up to kWidth + 1.
template <class Bytes, int32_t Rows>
bool FewRowsHoldWith(const KeywordMatcher& m, const char* text, std::size_t length) {
  constexpr std::size_t kWidth = Bytes::kWidth;
  typename Bytes::Vector first[Rows];
  typename Bytes::Vector second[Rows];
  for (int32_t r = 0; r < Rows; ++r) {
    first[r] = Bytes::Splat(m.fewFirst[r]);
    second[r] = Bytes::Splat(m.fewSecond[r]);
  }
  std::size_t i = 0;
  for (; i + kWidth + 1 <= length; i += kWidth) {
    if (AnyFewRowAt<Bytes>(m, text, length, i, FewPairsAt<Bytes, Rows>(first, second, text + i))) return true;
  }
  // The offsets left over are the last ones of a block that ends with the
  // text; its offsets before i were tried above.
  if (i + 1 >= length) return false;
  const std::size_t at = length - kWidth - 1;
  const uint32_t left = FewPairsAt<Bytes, Rows>(first, second, text + at) >> (i - at) << (i - at);
  return AnyFewRowAt<Bytes>(m, text, length, at, left);
}

}  // namespace kelvane::match
