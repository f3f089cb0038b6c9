#include "platform/simd_level.h"

#include <algorithm>

#include "platform/simd.h"

#if KELVANE_X86_SIMD
#include <cpuid.h>
#endif

namespace kelvane {
namespace {

SimdLevel Detect() {
#if KELVANE_X86_SIMD
  // The compiler's own detection also asks the system whether it saves the
  // wide registers.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) return SimdLevel::kAvx512;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
  return SimdLevel::kSse2;
#else
  return SimdLevel::kNone;
#endif
}

bool DetectVbmi2() {
#if KELVANE_X86_SIMD
  // The system saves the AVX-512 registers wherever the level is found;
  // VBMI2 is leaf 7's ECX bit 6.
  if (DetectedSimdLevel() != SimdLevel::kAvx512) return false;
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ecx & (1u << 6)) != 0;
#else
  return false;
#endif
}

}  // namespace

SimdLevel DetectedSimdLevel() {
  static const SimdLevel detected = Detect();
  return detected;
}

bool HasAvx512Vbmi2() {
  static const bool has = DetectVbmi2();
  return has;
}

SimdLevel BaselineSimdLevel() { return KELVANE_X86_SIMD ? SimdLevel::kSse2 : SimdLevel::kNone; }

SimdLevel UsableSimdLevel(SimdLevel level) { return std::clamp(level, BaselineSimdLevel(), DetectedSimdLevel()); }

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
