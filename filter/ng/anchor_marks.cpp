#include "filter/ng/anchor_marks.h"

#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>
#endif

namespace kelvane {
namespace anchors {

namespace {

bool IsMarkByte(char c) { return c == '>' || c == '&'; }

}  // namespace

std::size_t NextMarkCp932Plain(const char* text, std::size_t from, std::size_t size) {
  for (std::size_t i = from; i < size; ++i) {
    if (IsMarkByte(text[i]) || (text[i] == '\x81' && i + 1 < size && text[i + 1] == '\x84')) return i;
  }
  return size;
}

std::size_t NextMarkUtf8Plain(const char* text, std::size_t from, std::size_t size) {
  for (std::size_t i = from; i < size; ++i) {
    if (IsMarkByte(text[i]) || (text[i] == '\xEF' && i + 2 < size && text[i + 1] == '\xBC' && text[i + 2] == '\x9E')) {
      return i;
    }
  }
  return size;
}

#if KELVANE_X86_SIMD
// Sixteen places at a time; a block is taken only where every byte of
// "＞" that begins in it lies before size, and the rest go the plain way.
std::size_t NextMarkCp932Sse2(const char* text, std::size_t from, std::size_t size) {
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i lead = _mm_set1_epi8('\x81');
  const __m128i last = _mm_set1_epi8('\x84');
  std::size_t i = from;
  for (; i + 17 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, amp)),
                                      _mm_and_si128(_mm_cmpeq_epi8(v, lead), _mm_cmpeq_epi8(next, last)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  return NextMarkCp932Plain(text, i, size);
}

std::size_t NextMarkUtf8Sse2(const char* text, std::size_t from, std::size_t size) {
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i first = _mm_set1_epi8('\xEF');
  const __m128i second = _mm_set1_epi8('\xBC');
  const __m128i third = _mm_set1_epi8('\x9E');
  std::size_t i = from;
  for (; i + 18 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 2));
    const __m128i wide =
        _mm_and_si128(_mm_cmpeq_epi8(v, first), _mm_and_si128(_mm_cmpeq_epi8(v1, second), _mm_cmpeq_epi8(v2, third)));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, amp)), wide);
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  return NextMarkUtf8Plain(text, i, size);
}
#endif

}  // namespace anchors

namespace {

constexpr anchors::MarkKernels kPlainMarkKernels{&anchors::NextMarkCp932Plain, &anchors::NextMarkUtf8Plain};
constexpr anchors::MarkKernels kMarkKernels[] = {
#if KELVANE_X86_SIMD
    kPlainMarkKernels,
    {&anchors::NextMarkCp932Sse2, &anchors::NextMarkUtf8Sse2},
    {&anchors::NextMarkCp932Avx2, &anchors::NextMarkUtf8Avx2},
    // AVX-512 would add little to a scan that stops at the next anchor.
    {&anchors::NextMarkCp932Avx2, &anchors::NextMarkUtf8Avx2},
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
