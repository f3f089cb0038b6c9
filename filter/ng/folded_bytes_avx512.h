// What the AVX-512 kernels of filter/ng/folded_bytes_plan.h find alike in
// the 64 bytes at in: where each character begins and the form of the
// characters that change in place. Included by the kernel files alone, each
// of which is built for AVX-512 or more.
#pragma once

#include "filter/ng/folded_bytes_plan.h"
#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>

#include <cstdint>

namespace kelvane::folded {

KELVANE_TARGET_AVX512 inline __mmask64 InRange512(__m512i v, uint8_t lo, uint8_t hi) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(lo))),
                                _mm512_set1_epi8(static_cast<char>(hi - lo)));
}

struct InPlace512 {
  __m512i v0;   // the bytes at in
  __m512i v1;   // the bytes at in + 1
  __m512i out;  // the form of those that change in place
  uint64_t leads;
  uint64_t trails;
  uint64_t starts;
  uint64_t pairs;       // the leads of pairs that change in place
  uint64_t ascii;       // the bytes below 0x80
  uint64_t beforeMark;  // the bytes before a half-width mark
  uint64_t lastLead;    // a lead in the last place, whose trail is past the vector
};

KELVANE_TARGET_AVX512 inline InPlace512 ChangeInPlace512(const Plan& plan, const unsigned char* in) {
  InPlace512 r;
  r.v0 = _mm512_loadu_si512(in);
  r.v1 = _mm512_loadu_si512(in + 1);
  const __m512i v0 = r.v0;
  const __m512i v1 = r.v1;
  const uint64_t leads = InRange512(v0, 0x81, 0x9F) | InRange512(v0, 0xE0, 0xFC);
  // Trails and starts, as at AVX2.
  constexpr uint64_t kEven = 0x5555555555555555ULL;
  const uint64_t follows = leads << 1;
  const uint64_t oddStarts = leads & ~kEven & ~follows;
  const uint64_t fromEven = oddStarts + leads;
  const uint64_t trails = (kEven ^ (fromEven << 1)) & follows;
  const uint64_t starts = ~trails;
  // Each lead's slot, then the byte of its trail's bit: no bit for a byte
  // that is no trail.
  const __m512i slot =
      _mm512_permutex2var_epi8(_mm512_load_si512(plan.leadSlots), v0, _mm512_load_si512(plan.leadSlots + 64));
  const __m512i trail = _mm512_sub_epi8(v1, _mm512_set1_epi8(0x40));
  const __m512i index = _mm512_add_epi8(slot, _mm512_and_si512(_mm512_srli_epi16(trail, 3), _mm512_set1_epi8(0x1F)));
  const __m512i low =
      _mm512_permutex2var_epi8(_mm512_load_si512(plan.keptBits), index, _mm512_load_si512(plan.keptBits + 64));
  const __m512i high =
      _mm512_permutex2var_epi8(_mm512_load_si512(plan.keptBits + 128), index, _mm512_load_si512(plan.keptBits + 192));
  const __m512i bits = _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
  const __m512i bitOf = _mm512_set1_epi64(static_cast<int64_t>(0x8040201008040201ULL));
  const __m512i bit = _mm512_shuffle_epi8(bitOf, _mm512_and_si512(trail, _mm512_set1_epi8(7)));
  uint64_t pairs = _mm512_test_epi8_mask(bits, bit) & leads;

  // The rules' hits are apart, so each writes its change where it hits.
  __m512i leadDelta = _mm512_setzero_si512();
  __m512i trailDelta = _mm512_setzero_si512();
  for (int i = 0; i < plan.shiftRuleCount; ++i) {
    const Rule& rule = plan.shiftRules[i];
    const uint64_t hit = InRange512(v0, rule.lead, rule.lead) & InRange512(v1, rule.lo, rule.hi);
    pairs |= hit;
    leadDelta = _mm512_mask_mov_epi8(leadDelta, hit, _mm512_set1_epi8(static_cast<char>(rule.leadDelta)));
    trailDelta = _mm512_mask_mov_epi8(trailDelta, hit << 1, _mm512_set1_epi8(static_cast<char>(rule.trailDelta)));
  }
  const uint64_t changed = pairs & starts;
  __m512i out = _mm512_add_epi8(v0, _mm512_maskz_mov_epi8(changed, leadDelta));
  out = _mm512_add_epi8(out, _mm512_maskz_mov_epi8(changed << 1, trailDelta));
  if (plan.lowerAscii) {
    out = _mm512_mask_add_epi8(out, InRange512(v0, 'A', 'Z') & starts, out, _mm512_set1_epi8(0x20));
  }
  // A mark begins a character: 0xDE and 0xDF are trails too (制 is 0x90
  // 0xDF). The byte past the vector may begin one.
  const uint64_t beforeMark = InRange512(v1, 0xDE, 0xDF) & ((starts >> 1) | (uint64_t{1} << 63));
  // A lead in the last place has its trail past the vector.
  const uint64_t lastLead = starts & leads & (uint64_t{1} << 63);
  r.out = out;
  r.leads = leads;
  r.trails = trails;
  r.starts = starts;
  r.pairs = pairs;
  r.ascii = ~_mm512_movepi8_mask(v0);
  r.beforeMark = beforeMark;
  r.lastLead = lastLead;
  return r;
}

}  // namespace kelvane::folded

#endif
