// The SIMD level the fast paths use, chosen for the processor the program
// runs on, never for the one that built it. The level is found once and
// handed down: each module picks its kernels for the level it is given, and
// a test names the level it wants.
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
// system saving its registers) have; found on the first call.
SimdLevel DetectedSimdLevel();

// The lowest level of this build: kSse2 where it has SIMD at all, whose
// code is used on every processor it runs on; kNone otherwise.
SimdLevel BaselineSimdLevel();

// The level a module uses when asked for level: never above the detected
// one, nor below the baseline.
SimdLevel UsableSimdLevel(SimdLevel level);

// Of a module's tables of kernels, one for each level from kNone to
// kAvx512, the one for level, held to what the processor has. A build
// without SIMD has the plain table in every place.
template <class Kernels>
const Kernels& KernelsOfLevel(const Kernels (&byLevel)[4], SimdLevel level) {
  return byLevel[static_cast<int>(UsableSimdLevel(level))];
}

// Whether the processor has AVX-512 VBMI2 (byte compress and expand) beside
// the AVX-512 level; false wherever the detected level is lower. A module
// that has a kernel for it chooses that kernel within the AVX-512 level.
bool HasAvx512Vbmi2();

// The name of a level, for messages and test names: "none", "sse2", "avx2",
// "avx512".
const char* SimdLevelName(SimdLevel level);

}  // namespace kelvane
