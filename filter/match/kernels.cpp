#include "filter/match/kernels.h"

#include "filter/match/byte_rows.h"
#include "filter/match/few_rows.h"
#include "filter/match/fingerprint.h"
#include "platform/simd.h"

namespace kelvane::match {
namespace {

static_assert(kFewRows == 4, "a scan for each count of few rows");

constexpr MatchKernels kPlain{
    {&FewRowsHoldPlain, &FewRowsHoldPlain, &FewRowsHoldPlain, &FewRowsHoldPlain},
    &ByteRowsHoldPlain,
    &ByteRowsHoldPlain,
    nullptr,
};

#if KELVANE_X86_SIMD
constexpr MatchKernels kSse2{
    {&FewRowsHoldSse2<1>, &FewRowsHoldSse2<2>, &FewRowsHoldSse2<3>, &FewRowsHoldSse2<4>},
    &FewByteRowsHoldSse2,
    &ByteRowsHoldPlain,
    nullptr,
};

constexpr MatchKernels kAvx2{
    {&FewRowsHoldAvx2<1>, &FewRowsHoldAvx2<2>, &FewRowsHoldAvx2<3>, &FewRowsHoldAvx2<4>},
    &ByteRowsHoldAvx2,
    &ByteRowsHoldAvx2,
    nullptr,
};

constexpr MatchKernels kAvx512{
    {&FewRowsHoldAvx2<1>, &FewRowsHoldAvx2<2>, &FewRowsHoldAvx2<3>, &FewRowsHoldAvx2<4>},
    &ByteRowsHoldAvx2,
    &ByteRowsHoldAvx2,
    &FingerprintHoldsAvx512,
};
#endif

}  // namespace

const MatchKernels& MatchKernelsFor(SimdLevel level) {
  switch (UsableSimdLevel(level)) {
#if KELVANE_X86_SIMD
    case SimdLevel::kSse2:
      return kSse2;
    case SimdLevel::kAvx2:
      return kAvx2;
    case SimdLevel::kAvx512:
      return kAvx512;
#endif
    default:
      return kPlain;
  }
}

}  // namespace kelvane::match
