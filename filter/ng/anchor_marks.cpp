/*
 * Finds the next place in a text where an anchor's mark may begin, one byte at a time or sixteen
 * at once with SSE2. MarkScanFor picks the kernel by encoding and SIMD level and returns it as a
 * plain function pointer. A vector kernel that finds nothing in its blocks passes the rest to a
 * narrower one, down to NextMarkPlain, so the levels agree on the result.
 */
#include "filter/ng/anchor_marks.h"

#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>
#endif

namespace kelvane {
namespace anchors {

template <bool kUtf8>
std::size_t NextMarkPlain(const char* text, std::size_t from, std::size_t size) {
  constexpr std::string_view wide = WideMark<kUtf8>();
  for (std::size_t i = from; i < size; ++i) {
    if (text[i] == '>' || text[i] == '&' || std::string_view(text + i, size - i).starts_with(wide)) return i;
  }
  return size;
}

#if KELVANE_X86_SIMD
// Sixteen places at a time; a block is taken only where every byte of
// "＞" that begins in it lies before size, and the rest go the plain way.
template <bool kUtf8>
std::size_t NextMarkSse2(const char* text, std::size_t from, std::size_t size) {
  constexpr std::string_view wide = WideMark<kUtf8>();
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i amp = _mm_set1_epi8('&');
  std::size_t i = from;
  // With 40 bytes of UTF-8 from 0, the blocks at 0 and 16 are taken (16 + 18 <= 40); the one at 32
  // would need 50, so the last eight bytes go to the plain loop.
  for (; i + 15 + wide.size() <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    __m128i spelt = _mm_cmpeq_epi8(v, _mm_set1_epi8(wide[0]));
    // The load shifted by k lines up byte k of "＞" with the place where it would begin, so a place
    // stays set only if all its bytes match.
    for (std::size_t k = 1; k < wide.size(); ++k) {
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + k));
      spelt = _mm_and_si128(spelt, _mm_cmpeq_epi8(next, _mm_set1_epi8(wide[k])));
    }
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, amp)), spelt);
    const int mask = _mm_movemask_epi8(hits);
    // The lowest set bit is the earliest place; ctz is undefined for 0, hence the test.
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  return NextMarkPlain<kUtf8>(text, i, size);
}

template std::size_t NextMarkSse2<false>(const char*, std::size_t, std::size_t);
template std::size_t NextMarkSse2<true>(const char*, std::size_t, std::size_t);
#endif

template std::size_t NextMarkPlain<false>(const char*, std::size_t, std::size_t);
template std::size_t NextMarkPlain<true>(const char*, std::size_t, std::size_t);

}  // namespace anchors

namespace {

constexpr anchors::MarkKernels kPlainMarkKernels{&anchors::NextMarkPlain<false>, &anchors::NextMarkPlain<true>};
constexpr anchors::MarkKernels kMarkKernels[] = {
#if KELVANE_X86_SIMD
    kPlainMarkKernels,
    {&anchors::NextMarkSse2<false>, &anchors::NextMarkSse2<true>},
    {&anchors::NextMarkAvx2<false>, &anchors::NextMarkAvx2<true>},
    // AVX-512 would add little to a scan that stops at the next anchor.
    {&anchors::NextMarkAvx2<false>, &anchors::NextMarkAvx2<true>},
#else
    kPlainMarkKernels,
    kPlainMarkKernels,
    kPlainMarkKernels,
    kPlainMarkKernels,
#endif
};

}  // namespace

MarkScan MarkScanFor(TextEncoding encoding, SimdLevel level) {
  const anchors::MarkKernels& kernels = KernelsOfLevel(kMarkKernels, level);
  return encoding == TextEncoding::kUtf8 ? kernels.utf8 : kernels.cp932;
}

}  // namespace kelvane
