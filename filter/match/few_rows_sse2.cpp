// The few rows' scan at SSE2, which every x86-64 processor has.
#include "filter/match/few_rows.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "filter/match/few_rows_body.h"
#include "filter/match/matcher.h"

namespace kelvane::match {
namespace {

// The vector operations FewRowsHoldWith is written over. Equal sets a matching byte to all ones,
// so Mask gives bit k for byte k, and a set bit's position is an offset within the block.
struct Sse2Bytes {
  using Vector = __m128i;
  static constexpr std::size_t kWidth = 16;
  // The load is unaligned because blocks begin at any address: the second bytes of the pairs are
  // read from at + 1.
  static Vector Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  static Vector Splat(unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); }
  static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static uint32_t Mask(Vector v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }
};

}  // namespace

template <int32_t Rows>
bool FewRowsHoldSse2(const KeywordMatcher& m, const char* text, std::size_t length) {
  // Sixteen pairs take 17 bytes; with fewer, length - kWidth - 1 in the shared scan would wrap.
  if (length < Sse2Bytes::kWidth + 1) return FewRowsHoldPlain(m, text, length);
  return FewRowsHoldWith<Sse2Bytes, Rows>(m, text, length);
}

// The template is defined only here, so each count other files call, the AVX2 scan's short pieces
// included, must be instantiated below.
static_assert(kFewRows == 4, "a scan for each count of few rows");
template bool FewRowsHoldSse2<1>(const KeywordMatcher&, const char*, std::size_t);
template bool FewRowsHoldSse2<2>(const KeywordMatcher&, const char*, std::size_t);
template bool FewRowsHoldSse2<3>(const KeywordMatcher&, const char*, std::size_t);
template bool FewRowsHoldSse2<4>(const KeywordMatcher&, const char*, std::size_t);

}  // namespace kelvane::match
#endif
