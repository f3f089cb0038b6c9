// The fingerprint's scan at AVX-512 (BW and VBMI): every function here is
// built for that level and runs only where the processor has it.
#include "filter/match/fingerprint.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <bit>
#include <cstdint>

namespace kelvane::match {
namespace {

// The buckets of each of the 64 bytes of v at one place of the window: the
// low 128 entries of the table by the byte's low seven bits, or the high
// ones where its top bit is set.
KELVANE_TARGET_AVX512 inline __m512i BucketsOf(__m512i v, const __m512i table[4]) {
  const __m512i low = _mm512_permutex2var_epi8(table[0], v, table[1]);
  const __m512i high = _mm512_permutex2var_epi8(table[2], v, table[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// The buckets whose windows may start at offsets i to i + 63, where all of
// their bytes lie within the piece.
KELVANE_TARGET_AVX512 inline __m512i WindowHitsAt(const __m512i (*tables)[4], const char* at) {
  __m512i hit = BucketsOf(_mm512_loadu_si512(at), tables[0]);
  for (int32_t j = 1; j < kWindow; ++j) hit = _mm512_and_si512(hit, BucketsOf(_mm512_loadu_si512(at + j), tables[j]));
  return hit;
}

// The same near the piece's end: the bytes past it read as NUL, and a row
// is compared only where it lies within.
KELVANE_TARGET_AVX512 inline __m512i WindowHitsNearEnd(const __m512i (*tables)[4], const char* piece, std::size_t i,
                                                       std::size_t length) {
  __m512i hit = _mm512_set1_epi8(-1);
  for (int32_t j = 0; j < kWindow; ++j) {
    const std::size_t at = i + static_cast<std::size_t>(j);
    const std::size_t n = at < length ? length - at : 0;
    const __mmask64 inside = n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    const __m512i v = n == 0 ? _mm512_setzero_si512() : _mm512_maskz_loadu_epi8(inside, piece + at);
    hit = _mm512_and_si512(hit, BucketsOf(v, tables[j]));
  }
  return hit;
}

// Whether a row occurs at one of the candidates starts, offsets from i.
KELVANE_TARGET_AVX512 bool AnyWindowRowAt(const KeywordMatcher& m, const char* piece, std::size_t length, std::size_t i,
                                          __m512i hit, uint64_t starts) {
  alignas(64) uint8_t bits[64];
  _mm512_store_si512(bits, hit);
  for (; starts != 0; starts &= starts - 1) {
    const auto k = static_cast<std::size_t>(std::countr_zero(starts));
    if (WindowRowOccursAt(m, piece, length, i + k, bits[k])) return true;
  }
  return false;
}

}  // namespace

KELVANE_TARGET_AVX512 bool FingerprintHoldsAvx512(const KeywordMatcher& m, const char* piece, std::size_t length) {
  __m512i tables[kWindow][4];
  for (int32_t j = 0; j < kWindow; ++j) {
    for (int32_t q = 0; q < 4; ++q) tables[j][q] = _mm512_load_si512(m.tables[j] + 64 * q);
  }
  for (std::size_t i = 0; i < length; i += 64) {
    const __m512i hit =
        length - i >= 64 + kWindow - 1 ? WindowHitsAt(tables, piece + i) : WindowHitsNearEnd(tables, piece, i, length);
    uint64_t starts = _mm512_test_epi8_mask(hit, hit);
    if (length - i < 64) starts &= (uint64_t{1} << (length - i)) - 1;
    if (starts != 0 && AnyWindowRowAt(m, piece, length, i, hit, starts)) return true;
  }
  return false;
}

}  // namespace kelvane::match
#endif
