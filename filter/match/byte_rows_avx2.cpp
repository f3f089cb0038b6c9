// The rows of one byte at AVX2, any number of them, 32 bytes at a time:
// the byte's low four bits pick a byte of a 16-byte table (one for values
// below 0x80, one for the others) whose bit for the byte's high bits says
// whether the value is a row. Every function here is built for AVX2 and
// runs only where the processor has it.
#include "filter/match/byte_rows.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <cstdint>

namespace kelvane::match {
namespace {

struct ByteSetAvx2 {
  __m256i low;
  __m256i high;
};

KELVANE_TARGET_AVX2 inline bool ByteSetHitsAvx2(const ByteSetAvx2& set, const char* at) {
  const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32,
                                         64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i lo = _mm256_and_si256(v, nibble);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  const __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(set.low, lo), _mm256_shuffle_epi8(set.high, lo), v);
  const __m256i bit = _mm256_shuffle_epi8(bitOf, hi);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit)) != 0;
}

}  // namespace

KELVANE_TARGET_AVX2 bool ByteRowsHoldAvx2(const KeywordMatcher& m, const char* piece, std::size_t length) {
  if (length < 32) return ByteRowsHoldPlain(m, piece, length);
  alignas(16) uint8_t lowTable[16] = {};
  alignas(16) uint8_t highTable[16] = {};
  for (int32_t r = 0; r < m.byteRowCount; ++r) {
    const unsigned c = m.byteRows[r];
    (c < 0x80 ? lowTable : highTable)[c & 15] |= static_cast<uint8_t>(1u << ((c >> 4) & 7));
  }
  const ByteSetAvx2 set{_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lowTable))),
                        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(highTable)))};
  std::size_t i = 0;
  for (; i + 32 <= length; i += 32) {
    if (ByteSetHitsAvx2(set, piece + i)) return true;
  }
  // The bytes left over are the last of a block that ends with the text.
  return i < length && ByteSetHitsAvx2(set, piece + length - 32);
}

}  // namespace kelvane::match
#endif
