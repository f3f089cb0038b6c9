// The rows of one byte at SSE2: up to four bytes, each compared 16 at a
// time.
#include "filter/match/byte_rows.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace kelvane::match {

bool FewByteRowsHoldSse2(const KeywordMatcher& m, const char* piece, std::size_t length) {
  if (length < 16) return ByteRowsHoldPlain(m, piece, length);
  __m128i bytes[4];
  for (int32_t r = 0; r < 4; ++r) {
    bytes[r] = _mm_set1_epi8(static_cast<char>(m.byteRows[std::min(r, m.byteRowCount - 1)]));
  }
  const auto any = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, bytes[0]), _mm_cmpeq_epi8(v, bytes[1])),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, bytes[2]), _mm_cmpeq_epi8(v, bytes[3])));
    return _mm_movemask_epi8(hit) != 0;
  };
  std::size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    if (any(i)) return true;
  }
  // The bytes left over are the last of a block that ends with the text.
  return i < length && any(length - 16);
}

}  // namespace kelvane::match
#endif
