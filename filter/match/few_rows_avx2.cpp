// The few rows' scan at AVX2: every function here is built for AVX2 and
// runs only where the processor has it.
#include "filter/match/few_rows.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "filter/match/matcher.h"

KELVANE_BEGIN_TARGET_AVX2
#include "filter/match/few_rows_body.h"

namespace kelvane::match {
namespace {

struct Avx2Bytes {
  using Vector = __m256i;
  static constexpr std::size_t kWidth = 32;
  static Vector Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static Vector Splat(unsigned char c) { return _mm256_set1_epi8(static_cast<char>(c)); }
  static Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static uint32_t Mask(Vector v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
};

}  // namespace

// A piece too short for one block of 32 offsets goes to the SSE2 scan.
template <int32_t Rows>
bool FewRowsHoldAvx2(const KeywordMatcher& m, const char* text, std::size_t length) {
  if (length < Avx2Bytes::kWidth + 1) return FewRowsHoldSse2<Rows>(m, text, length);
  return FewRowsHoldWith<Avx2Bytes, Rows>(m, text, length);
}

template bool FewRowsHoldAvx2<1>(const KeywordMatcher&, const char*, std::size_t);
template bool FewRowsHoldAvx2<2>(const KeywordMatcher&, const char*, std::size_t);
template bool FewRowsHoldAvx2<3>(const KeywordMatcher&, const char*, std::size_t);
template bool FewRowsHoldAvx2<4>(const KeywordMatcher&, const char*, std::size_t);

}  // namespace kelvane::match
KELVANE_END_TARGET
#endif
