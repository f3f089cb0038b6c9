/*
 * Probes the processor once and clamps a process-wide limit between the build's baseline and that
 * result on each query, so a new limit takes effect at the next query.
 */
#include "platform/simd_level.h"

#include <algorithm>
#include <atomic>

#include "platform/simd.h"

namespace kelvane {
namespace {

SimdLevel Detect() {
#if KELVANE_SSE2
  // The compiler's own detection also asks the system whether it saves the
  // wide registers.
  __builtin_cpu_init();
  // Tested highest first; AVX-512BW without VBMI falls through to the AVX2 test.
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) return SimdLevel::kAvx512;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
  return SimdLevel::kSse2;
#else
  return SimdLevel::kNone;
#endif
}

std::atomic<int> g_limit{static_cast<int>(SimdLevel::kAvx512)};

}  // namespace

SimdLevel DetectedSimdLevel() {
  static const SimdLevel detected = Detect();
  return detected;
}

SimdLevel BaselineSimdLevel() { return KELVANE_SSE2 ? SimdLevel::kSse2 : SimdLevel::kNone; }

SimdLevel ActiveSimdLevel() {
  // Relaxed order is enough, since the limit publishes no other data.
  const auto limit = static_cast<SimdLevel>(g_limit.load(std::memory_order_relaxed));
  // The clamp needs its bounds in order, and Detect never gives less than the baseline. With SIMD
  // built in, a limit of kNone gives kSse2.
  return std::clamp(limit, BaselineSimdLevel(), DetectedSimdLevel());
}

void LimitSimdLevel(SimdLevel level) { g_limit.store(static_cast<int>(level), std::memory_order_relaxed); }

const char* SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kNone:
      return "none";
    case SimdLevel::kSse2:
      return "sse2";
    case SimdLevel::kAvx2:
      return "avx2";
    case SimdLevel::kAvx512:
      return "avx512";
  }
  // Reached only by a value that is none of the four levels.
  return "none";
}

}  // namespace kelvane
