// The runs of filter/ng/folded_bytes_plan.h at AVX2, 32 bytes at a time:
// where each character begins, whether each is one the plan changes in
// place, and its form, all in vectors. Every function here is built for
// AVX2 and runs only where the processor has it.
#include "filter/ng/folded_bytes_plan.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <cstdint>

namespace kelvane::folded {
namespace {

KELVANE_TARGET_AVX2 inline __m256i InRange(__m256i v, uint8_t lo, uint8_t hi) {
  const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(lo)));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(static_cast<char>(hi - lo))), d);
}

// Each bit of mask as a byte of all ones or none.
KELVANE_TARGET_AVX2 inline __m256i BytesOfBits(uint32_t mask) {
  const __m256i spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(mask)),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ULL));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// v moved one byte up: byte i + 1 of the result is byte i of v.
KELVANE_TARGET_AVX2 inline __m256i OneByteUp(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

}  // namespace

KELVANE_TARGET_AVX2 Block BlockAvx2(const Plan& plan, const unsigned char* in, char* out, char* form) {
  const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  // Byte i of v1 is the byte after byte i: a pair's trail, or a mark.
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 1));
  const auto leads = static_cast<uint64_t>(
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(InRange(v0, 0x81, 0x9F), InRange(v0, 0xE0, 0xFC)))));
  // in[0] begins a character; a byte is a trail when an odd run of leads
  // ends before it, counted from a character's start (as escaped signs
  // after runs of backslashes are found). A byte that can be no trail ends
  // the run, and is found no start below only where it follows a lead
  // alone, which stops the run anyway.
  constexpr uint64_t kEven = 0x5555555555555555ULL;
  const uint64_t follows = leads << 1;
  const uint64_t oddStarts = leads & ~kEven & ~follows;
  const uint64_t fromEven = oddStarts + leads;
  const auto trails = static_cast<uint32_t>((kEven ^ (fromEven << 1)) & follows);
  const uint32_t starts = ~trails;
  const __m256i startBytes = BytesOfBits(starts);

  const __m256i trailOk = _mm256_or_si256(InRange(v1, 0x40, 0x7E), InRange(v1, 0x80, 0xFC));
  __m256i pairs = _mm256_setzero_si256();
  for (int i = 0; i < plan.wholeLeads; ++i)
    pairs = _mm256_or_si256(pairs, InRange(v0, plan.wholeLo[i], plan.wholeHi[i]));
  __m256i leadDelta = _mm256_setzero_si256();
  __m256i trailDelta = _mm256_setzero_si256();
  for (int i = 0; i < plan.ruleCount; ++i) {
    const Rule& rule = plan.rules[i];
    const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(v0, _mm256_set1_epi8(static_cast<char>(rule.lead))),
                                         InRange(v1, rule.lo, rule.hi));
    pairs = _mm256_or_si256(pairs, hit);
    if (rule.leadDelta != 0) {
      leadDelta =
          _mm256_or_si256(leadDelta, _mm256_and_si256(hit, _mm256_set1_epi8(static_cast<char>(rule.leadDelta))));
    }
    if (rule.trailDelta != 0) {
      trailDelta =
          _mm256_or_si256(trailDelta, _mm256_and_si256(hit, _mm256_set1_epi8(static_cast<char>(rule.trailDelta))));
    }
  }
  pairs = _mm256_and_si256(pairs, trailOk);
  const auto ascii = static_cast<uint32_t>(~_mm256_movemask_epi8(v0));
  const auto kept = static_cast<uint32_t>(_mm256_movemask_epi8(pairs)) | ascii;
  // A mark begins a character: 0xDE and 0xDF are trails too (制 is 0x90
  // 0xDF). The byte past the vector may begin one.
  const auto beforeMark = static_cast<uint32_t>(_mm256_movemask_epi8(
                              _mm256_or_si256(_mm256_cmpeq_epi8(v1, _mm256_set1_epi8(static_cast<char>(0xDE))),
                                              _mm256_cmpeq_epi8(v1, _mm256_set1_epi8(static_cast<char>(0xDF)))))) &
                          ((starts >> 1) | 0x80000000u);
  // A lead in the last place begins the next vector (FoldedBytes::Width).
  const uint32_t stops = (starts & ~kept) | beforeMark;
  const __m256i pairStarts = _mm256_and_si256(startBytes, pairs);
  __m256i delta =
      _mm256_or_si256(_mm256_and_si256(leadDelta, pairStarts), OneByteUp(_mm256_and_si256(trailDelta, pairStarts)));
  if (plan.lowerAscii) {
    const __m256i capitals = _mm256_and_si256(InRange(v0, 'A', 'Z'), startBytes);
    delta = _mm256_or_si256(delta, _mm256_and_si256(capitals, _mm256_set1_epi8(0x20)));
  }
  const __m256i written = _mm256_add_epi8(v0, delta);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), written);
  _mm256_store_si256(reinterpret_cast<__m256i*>(form), written);
  return {stops, trails};
}

}  // namespace kelvane::folded

#endif
