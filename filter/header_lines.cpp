#include "filter/header_lines.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "filter/record_filter.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>
#endif

namespace kelvane {
namespace {

// Whether a slash pair lies within the first length bytes of piece, from
// the first k to the one before end (end = length - kHeaderGap, the k with
// k + kHeaderGap inside).
bool SlashPairFrom(const char* piece, std::size_t k, std::size_t end) {
  for (; k < end; ++k) {
    if (piece[k] == kHeaderSlash && piece[k + kHeaderGap] == kHeaderSlash) return true;
  }
  return false;
}

bool IsHeaderLinePlain(const char* piece, std::size_t length) {
  return length > kHeaderGap && SlashPairFrom(piece, 0, length - kHeaderGap);
}

// The slash pairs that end among the 64 bytes at at, one bit each: bit k
// when at[k] and at[k - kHeaderGap] are both the slash. The kHeaderGap bytes
// before at are read.
constexpr std::size_t kPairSweep = 64;

uint64_t PairEndsAtPlain(const char* at) {
  uint64_t ends = 0;
  for (std::size_t k = 0; k < kPairSweep; ++k) {
    if (at[k] == kHeaderSlash &&
        at[static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(kHeaderGap)] == kHeaderSlash) {
      ends |= uint64_t{1} << k;
    }
  }
  return ends;
}

#if KELVANE_X86_SIMD
// Sixteen k at a time: the bytes at k and at k + kHeaderGap, each compared
// with the slash. The loads stay inside the piece: the last reads up to
// k + kHeaderGap + 15.
bool IsHeaderLineSse2(const char* piece, std::size_t length) {
  if (length < kHeaderGap + 16) return IsHeaderLinePlain(piece, length);
  const std::size_t pairs = length - kHeaderGap;
  const __m128i slash = _mm_set1_epi8(kHeaderSlash);
  const auto anyPairFrom = [&](std::size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at + kHeaderGap));
    return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, slash), _mm_cmpeq_epi8(b, slash))) != 0;
  };
  std::size_t k = 0;
  for (; k + 16 <= pairs; k += 16) {
    if (anyPairFrom(k)) return true;
  }
  // The k left over are the last of a block that ends with the piece.
  return k < pairs && anyPairFrom(pairs - 16);
}

uint64_t PairEndsAtSse2(const char* at) {
  uint64_t ends = 0;
  const __m128i slash = _mm_set1_epi8(kHeaderSlash);
  for (std::size_t k = 0; k < kPairSweep; k += 16) {
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k - kHeaderGap));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(first, slash), _mm_cmpeq_epi8(second, slash));
    ends |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(both))) << k;
  }
  return ends;
}

KELVANE_TARGET_AVX2 uint64_t PairEndsAtAvx2(const char* at) {
  const __m256i slash = _mm256_set1_epi8(kHeaderSlash);
  uint64_t ends = 0;
  for (std::size_t k = 0; k < kPairSweep; k += 32) {
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k));
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k - kHeaderGap));
    const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(first, slash), _mm256_cmpeq_epi8(second, slash));
    ends |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(both))) << k;
  }
  return ends;
}

KELVANE_TARGET_AVX512 uint64_t PairEndsAtAvx512(const char* at) {
  const __m512i slash = _mm512_set1_epi8(kHeaderSlash);
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), slash) &
         _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at - kHeaderGap), slash);
}
#endif

constexpr HeaderKernels kPlainHeaderKernels{&IsHeaderLinePlain, &PairEndsAtPlain};
constexpr HeaderKernels kHeaderKernels[] = {
#if KELVANE_X86_SIMD
    kPlainHeaderKernels,
    {&IsHeaderLineSse2, &PairEndsAtSse2},
    {&IsHeaderLineSse2, &PairEndsAtAvx2},
    {&IsHeaderLineSse2, &PairEndsAtAvx512},
#else
    kPlainHeaderKernels,
    kPlainHeaderKernels,
    kPlainHeaderKernels,
    kPlainHeaderKernels,
#endif
};

// The offset of the first slash pair of bytes that ends (by its second
// slash) at from or after it and before end, or end when there is none.
// from is at least kHeaderGap; no byte at or past end is read.
std::size_t NextPairEnd(PairEndsFinder pairEndsAt, const char* bytes, std::size_t from, std::size_t end) {
  for (std::size_t at = from; at < end; at += kPairSweep) {
    uint64_t ends = 0;
    if (end - at >= kPairSweep) {
      ends = pairEndsAt(bytes + at);
    } else {
      // The last bytes and the kHeaderGap before them, with bytes after
      // them that make no pair.
      char last[kHeaderGap + kPairSweep];
      std::memcpy(last, bytes + at - kHeaderGap, kHeaderGap + end - at);
      std::memset(last + kHeaderGap + (end - at), 'x', kPairSweep - (end - at));
      ends = pairEndsAt(last + kHeaderGap);
    }
    if (ends != 0) return std::min(end, at + static_cast<std::size_t>(std::countr_zero(ends)));
  }
  return end;
}

}  // namespace

const HeaderKernels& HeaderKernelsFor(SimdLevel level) { return KernelsOfLevel(kHeaderKernels, level); }

bool IsHeaderLine(const char* piece, std::size_t length) {
  return HeaderKernelsFor(BaselineSimdLevel()).isHeaderLine(piece, length);
}

std::size_t HeaderLines::NextFrom(std::size_t i) {
  for (;;) {
    if (i >= m_run.Count()) return m_run.Count();
    const std::size_t start = m_run.Start(i);
    if (m_nextPair < start + kHeaderGap) {
      m_nextPair = NextPairEnd(m_pairEndsAt, m_run.Bytes(), start + kHeaderGap, m_end);
    }
    if (m_nextPair >= m_end) {
      AssertNoHeaderLine(i, m_run.Count());
      return m_run.Count();
    }
    const std::size_t from = i;
    while (m_run.LineEnd(i) <= m_nextPair) ++i;
    AssertNoHeaderLine(from, i);
    // A pair that begins in the line before belongs to neither.
    if (m_nextPair >= m_run.Start(i) + kHeaderGap) {
      assert(IsHeaderLinePlain(m_run.Bytes() + m_run.Start(i), m_run.ContentEnd(i) - m_run.Start(i)));
      return i;
    }
  }
}

void HeaderLines::AssertNoHeaderLine([[maybe_unused]] std::size_t from, [[maybe_unused]] std::size_t to) const {
#ifndef NDEBUG
  for (std::size_t k = from; k < to; ++k) {
    assert(!IsHeaderLinePlain(m_run.Bytes() + m_run.Start(k), m_run.ContentEnd(k) - m_run.Start(k)));
  }
#endif
}

}  // namespace kelvane
