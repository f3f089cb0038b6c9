// The mark scan at AVX2, 32 places at a time. Every function here is built
// for AVX2 and runs only where the processor has it.
#include "filter/ng/anchor_marks.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <cstdint>

namespace kelvane::anchors {

KELVANE_TARGET_AVX2 std::size_t NextMarkCp932Avx2(const char* text, std::size_t from, std::size_t size) {
  const __m256i gt = _mm256_set1_epi8('>');
  const __m256i amp = _mm256_set1_epi8('&');
  const __m256i lead = _mm256_set1_epi8('\x81');
  const __m256i last = _mm256_set1_epi8('\x84');
  std::size_t i = from;
  for (; i + 33 <= size; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 1));
    const __m256i hits = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, gt), _mm256_cmpeq_epi8(v, amp)),
                                         _mm256_and_si256(_mm256_cmpeq_epi8(v, lead), _mm256_cmpeq_epi8(next, last)));
    const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(hits));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return NextMarkCp932Sse2(text, i, size);
}

KELVANE_TARGET_AVX2 std::size_t NextMarkUtf8Avx2(const char* text, std::size_t from, std::size_t size) {
  const __m256i gt = _mm256_set1_epi8('>');
  const __m256i amp = _mm256_set1_epi8('&');
  const __m256i first = _mm256_set1_epi8('\xEF');
  const __m256i second = _mm256_set1_epi8('\xBC');
  const __m256i third = _mm256_set1_epi8('\x9E');
  std::size_t i = from;
  for (; i + 34 <= size; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 1));
    const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 2));
    const __m256i wide = _mm256_and_si256(
        _mm256_cmpeq_epi8(v, first), _mm256_and_si256(_mm256_cmpeq_epi8(v1, second), _mm256_cmpeq_epi8(v2, third)));
    const __m256i hits = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, gt), _mm256_cmpeq_epi8(v, amp)), wide);
    const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(hits));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return NextMarkUtf8Sse2(text, i, size);
}

}  // namespace kelvane::anchors
#endif
