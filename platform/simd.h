// Whether the x86-64 fast paths are built: SSE2, which every x86-64
// processor has, and the AVX2 and AVX-512 kernels beside it, which run only
// where SimdLevel finds the processor has them. A build made with
// KELVANE_ENABLE_SIMD OFF defines KELVANE_NO_SIMD and builds the plain paths
// alone, so that their tests keep them honest. Code guarded by this macro
// includes <immintrin.h> itself.
#pragma once

#if defined(__SSE2__) && !defined(KELVANE_NO_SIMD)
#define KELVANE_X86_SIMD 1
#else
#define KELVANE_X86_SIMD 0
#endif

#if KELVANE_X86_SIMD
// What the levels past SSE2 ask of the processor, as SimdLevel detects them.
// Their code is built into functions of its own, marked so, and called only
// where the processor has the level: never through a file-wide compiler
// flag, which would let the compiler use the wider instructions in any
// function of the file.
#define KELVANE_TARGET_AVX2 __attribute__((target("avx2")))
#define KELVANE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// AVX-512 with VBMI2's byte compress and expand, which some processors of
// the AVX-512 level lack (HasAvx512Vbmi2 in platform/simd_level.h).
#define KELVANE_TARGET_AVX512_VBMI2 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2")))

// The same mark on every function defined between the two, for a body
// written once over a vector type and included by the kernel file of each
// level. Every header the body needs is included before the region, so that
// nothing of the library is built for the wider level.
#if defined(__clang__)
#define KELVANE_BEGIN_TARGET_AVX2 \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define KELVANE_END_TARGET _Pragma("clang attribute pop")
#else
#define KELVANE_BEGIN_TARGET_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define KELVANE_END_TARGET _Pragma("GCC pop_options")
#endif
#endif
