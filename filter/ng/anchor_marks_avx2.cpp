// The mark scan at AVX2, 32 places at a time. Every function here is built
// for AVX2 and runs only where the processor has it.
#include "filter/ng/anchor_marks.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <cstdint>
#include <string_view>

namespace kelvane::anchors {

KELVANE_BEGIN_TARGET_AVX2

template <bool kUtf8>
std::size_t NextMarkAvx2(const char* text, std::size_t from, std::size_t size) {
  constexpr std::string_view wide = WideMark<kUtf8>();
  const __m256i gt = _mm256_set1_epi8('>');
  const __m256i amp = _mm256_set1_epi8('&');
  std::size_t i = from;
  // The load shifted furthest ends at i + 31 + wide.size(), so a block needs 33 bytes from i in
  // CP932 and 34 in UTF-8.
  for (; i + 31 + wide.size() <= size; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    __m256i spelt = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(wide[0]));
    for (std::size_t k = 1; k < wide.size(); ++k) {
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + k));
      spelt = _mm256_and_si256(spelt, _mm256_cmpeq_epi8(next, _mm256_set1_epi8(wide[k])));
    }
    const __m256i hits = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, gt), _mm256_cmpeq_epi8(v, amp)), spelt);
    // Place 31 sets the sign bit of the int; as unsigned, a mask of 0x80000000 gives i + 31.
    const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(hits));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  // At most 32 bytes are left in CP932 and 33 in UTF-8, so SSE2 takes one block at most before the
  // plain loop.
  return NextMarkSse2<kUtf8>(text, i, size);
}

// Instantiated inside the target region, where the bodies are, for the kernel table in another
// source file to link to.
template std::size_t NextMarkAvx2<false>(const char*, std::size_t, std::size_t);
template std::size_t NextMarkAvx2<true>(const char*, std::size_t, std::size_t);

KELVANE_END_TARGET

}  // namespace kelvane::anchors
#endif
