// The SIMD levels a test runs its cases at, each handed to what it tests: each one from the build's
// baseline up to the highest the processor has, so that every fast path the
// machine can run is held to the same answers. A build without SIMD has the
// plain level alone.
#pragma once

#include <vector>

#include "platform/simd_level.h"

namespace kelvane::testing {

inline std::vector<SimdLevel> LevelsOfThisMachine() {
  std::vector<SimdLevel> levels;
  for (int level = static_cast<int>(BaselineSimdLevel()); level <= static_cast<int>(DetectedSimdLevel()); ++level) {
    levels.push_back(static_cast<SimdLevel>(level));
  }
  return levels;
}

}  // namespace kelvane::testing
