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
// Past SSE2, the rows of one byte are one set whatever their number; AVX2's
// scans serve AVX-512 too, where only the fingerprint is wider.
constexpr Scan kFewRowsAvx2[kFewRows] = {&FewRowsHoldAvx2<1>, &FewRowsHoldAvx2<2>, &FewRowsHoldAvx2<3>,
                                         &FewRowsHoldAvx2<4>};
constexpr MatchKernels kMatchKernels[] = {
    kPlain,
    {{&FewRowsHoldSse2<1>, &FewRowsHoldSse2<2>, &FewRowsHoldSse2<3>, &FewRowsHoldSse2<4>},
     &FewByteRowsHoldSse2,
     &ByteRowsHoldPlain,
     nullptr},
    {{kFewRowsAvx2[0], kFewRowsAvx2[1], kFewRowsAvx2[2], kFewRowsAvx2[3]},
     &ByteRowsHoldAvx2,
     &ByteRowsHoldAvx2,
     nullptr},
    {{kFewRowsAvx2[0], kFewRowsAvx2[1], kFewRowsAvx2[2], kFewRowsAvx2[3]},
     &ByteRowsHoldAvx2,
     &ByteRowsHoldAvx2,
     &FingerprintHoldsAvx512},
};
#else
constexpr MatchKernels kMatchKernels[] = {kPlain, kPlain, kPlain, kPlain};
#endif

}  // namespace

const MatchKernels& MatchKernelsFor(SimdLevel level) { return KernelsOfLevel(kMatchKernels, level); }

}  // namespace kelvane::match
