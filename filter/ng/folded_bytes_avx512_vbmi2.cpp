// The runs of filter/ng/folded_bytes_plan.h at AVX-512 with VBMI2, 64 bytes
// at a time: what the AVX-512 kernel changes in place, and beside it the
// characters whose form is longer or shorter than they are but decided by
// each alone. A pair whose form is one byte gives that byte and its trail
// drops out; a half-width character gives the one or two bytes of its form.
// Each byte of the text has two places, which VBMI2's byte compress packs
// into the form. Every function here is built for AVX-512 with VBMI2 and
// runs only where the processor has both.
#include "filter/ng/folded_bytes_avx512.h"

#if KELVANE_X86_SIMD
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kelvane::folded {
namespace {

// The places of the bytes 0 to 31 (lo) or 32 to 63 (hi) of a and b, a's
// first: a[0], b[0], a[1], b[1], ...
KELVANE_TARGET_AVX512_VBMI2 inline __m512i Interleave(__m512i a, __m512i b, bool hi) {
  alignas(64) static constexpr uint8_t kLo[64] = {0,  64, 1,  65, 2,  66, 3,  67, 4,  68, 5,  69, 6,  70, 7,  71,
                                                  8,  72, 9,  73, 10, 74, 11, 75, 12, 76, 13, 77, 14, 78, 15, 79,
                                                  16, 80, 17, 81, 18, 82, 19, 83, 20, 84, 21, 85, 22, 86, 23, 87,
                                                  24, 88, 25, 89, 26, 90, 27, 91, 28, 92, 29, 93, 30, 94, 31, 95};
  const __m512i index = _mm512_add_epi8(_mm512_load_si512(kLo), _mm512_set1_epi8(hi ? 32 : 0));
  return _mm512_permutex2var_epi8(a, index, b);
}

}  // namespace

KELVANE_TARGET_AVX512_VBMI2 Compacted BlockAvx512Vbmi2(const Plan& plan, const unsigned char* in, char* written,
                                                       char* form) {
  const InPlace512 r = ChangeInPlace512(plan, in);
  // Pairs of the shrinking leads whose form is one byte, from their table:
  // the trails from 0x40 to 0xBF of the first lead, then of the second.
  const __m512i trail = _mm512_sub_epi8(r.v1, _mm512_set1_epi8(0x40));
  const uint64_t lowTrail = ~_mm512_movepi8_mask(trail);
  const uint64_t first =
      _mm512_cmpeq_epi8_mask(r.v0, _mm512_set1_epi8(static_cast<char>(plan.shrinkLeads[0]))) & r.leads;
  const uint64_t second =
      _mm512_cmpeq_epi8_mask(r.v0, _mm512_set1_epi8(static_cast<char>(plan.shrinkLeads[1]))) & r.leads;
  const __m512i index =
      _mm512_mask_mov_epi8(trail, second, _mm512_or_si512(trail, _mm512_set1_epi8(static_cast<char>(0x80))));
  const __m512i low =
      _mm512_permutex2var_epi8(_mm512_load_si512(plan.shrinkForms), index, _mm512_load_si512(plan.shrinkForms + 64));
  const __m512i high = _mm512_permutex2var_epi8(_mm512_load_si512(plan.shrinkForms + 128), index,
                                                _mm512_load_si512(plan.shrinkForms + 192));
  const __m512i marked = _mm512_mask_blend_epi8(second, low, high);
  const uint64_t shrink = (first | second) & lowTrail & r.starts & _mm512_movepi8_mask(marked);
  const __m512i shrunk = _mm512_and_si512(marked, _mm512_set1_epi8(0x7F));
  // Half-width characters of the plan's range and the bytes of their forms.
  const uint64_t half = plan.halfBytes == 0 ? 0 : InRange512(r.v0, plan.halfLo, plan.halfHi) & r.starts;
  const __m512i halfFirst = _mm512_maskz_permutexvar_epi8(~uint64_t{0}, r.v0, _mm512_load_si512(plan.halfForms[0]));
  const uint64_t two = plan.halfBytes == 2 ? half : 0;

  // A lead in the last place begins the next vector (AppendForm).
  const uint64_t stops = (r.starts & ~(r.pairs | r.ascii | shrink | half)) | r.beforeMark;
  const __m512i a = _mm512_mask_mov_epi8(_mm512_mask_mov_epi8(r.out, shrink, shrunk), half, halfFirst);
  const uint64_t keptA = ~(shrink << 1);
  if (two == 0) {
    const __m512i packed = _mm512_maskz_compress_epi8(keptA, a);
    _mm512_storeu_si512(written, packed);
    _mm512_store_si512(form, packed);
    return {stops, r.trails, keptA, 0};
  }
  const __m512i keptBytesA = _mm512_movm_epi8(keptA);
  const __m512i keptBytesB = _mm512_movm_epi8(two);
  const uint64_t keptLo = _mm512_movepi8_mask(Interleave(keptBytesA, keptBytesB, false));
  const uint64_t keptHi = _mm512_movepi8_mask(Interleave(keptBytesA, keptBytesB, true));
  const __m512i halfSecond = _mm512_maskz_permutexvar_epi8(~uint64_t{0}, r.v0, _mm512_load_si512(plan.halfForms[1]));
  const __m512i lo = _mm512_maskz_compress_epi8(keptLo, Interleave(a, halfSecond, false));
  const __m512i hi = _mm512_maskz_compress_epi8(keptHi, Interleave(a, halfSecond, true));
  const auto split = static_cast<std::size_t>(std::popcount(keptLo));
  _mm512_storeu_si512(written, lo);
  _mm512_storeu_si512(written + split, hi);
  _mm512_store_si512(form, lo);
  _mm512_storeu_si512(form + split, hi);
  return {stops, r.trails, keptA, two};
}

}  // namespace kelvane::folded

#endif
