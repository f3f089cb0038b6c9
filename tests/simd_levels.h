// The SIMD levels a test runs its cases at: each one from the build's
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

// Holds the process to one level while it lives, and lifts the limit again.
class ScopedSimdLevel {
 public:
  explicit ScopedSimdLevel(SimdLevel level) { LimitSimdLevel(level); }
  ~ScopedSimdLevel() { LimitSimdLevel(SimdLevel::kAvx512); }
  ScopedSimdLevel(const ScopedSimdLevel&) = delete;
  ScopedSimdLevel& operator=(const ScopedSimdLevel&) = delete;
};

}  // namespace kelvane::testing
