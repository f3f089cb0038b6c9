// The runs of filter/ng/folded_bytes_plan.h at AVX-512, 64 bytes at a
// time: where each character begins as at AVX2, and whether a pair keeps
// from the plan's tables of leads and trails (VBMI's byte permutes), so
// that the cost does not grow with the number of leads. Every function here
// is built for AVX-512 and runs only where the processor has it.
#include "filter/ng/folded_bytes_avx512.h"

#if KELVANE_X86_SIMD

namespace kelvane::folded {

KELVANE_TARGET_AVX512 Block BlockAvx512(const Plan& plan, const unsigned char* in, char* written, char* form) {
  const InPlace512 r = ChangeInPlace512(plan, in);
  // A lead in the last place begins the next vector (AppendForm).
  const uint64_t stops = (r.starts & ~(r.pairs | r.ascii)) | r.beforeMark;
  _mm512_storeu_si512(written, r.out);
  _mm512_store_si512(form, r.out);
  return {stops, r.trails};
}

}  // namespace kelvane::folded

#endif
