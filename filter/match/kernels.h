// The scans of each SIMD level that the planner chooses among, one table a
// level: chosen once, when a matcher is built, and kept in it.
#pragma once

#include "filter/match/matcher.h"
#include "platform/simd_level.h"

namespace kelvane::match {

struct MatchKernels {
  Scan fewRows[kFewRows];  // by the count of rows, less one
  Scan fewByteRows;        // at most four rows of one byte
  Scan byteRows;           // any number of them
  Scan fingerprint;        // null below AVX-512
};

// The table of the level, held to what the processor has.
const MatchKernels& MatchKernelsFor(SimdLevel level);

}  // namespace kelvane::match
