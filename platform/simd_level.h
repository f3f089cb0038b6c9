// The SIMD level the fast paths use, chosen once for the processor the
// program runs on, never for the one that built it.
#pragma once

namespace kelvane {

// The levels the fast paths are written for, lowest first. kAvx512 needs
// AVX-512BW and VBMI.
enum class SimdLevel : int {
  kNone,  // plain code only: a build without SIMD, or another processor
  kSse2,  // every x86-64 processor
  kAvx2,
  kAvx512,
};

// The highest level that both this build and the processor (with the
// system saving its registers) have.
SimdLevel DetectedSimdLevel();

// The lowest level of this build: kSse2 where it has SIMD at all, whose
// code is used on every processor it runs on; kNone otherwise.
SimdLevel BaselineSimdLevel();

// The level the fast paths use: the detected one, unless LimitSimdLevel
// set a lower one (never below the baseline).
SimdLevel ActiveSimdLevel();

// Holds every later choice of the process at most to level, so that the
// tests run each level the processor has; a level above the detected one
// gives the detected one.
void LimitSimdLevel(SimdLevel level);

// The name of a level, for messages and test names: "none", "sse2", "avx2",
// "avx512".
const char* SimdLevelName(SimdLevel level);

}  // namespace kelvane
