// Whether the SSE2 fast paths are built. Every x86-64 processor has SSE2;
// a build made with KELVANE_ENABLE_SIMD OFF defines KELVANE_NO_SIMD and
// builds the plain paths alone, so that their tests keep them honest. Code
// guarded by this macro includes <immintrin.h> itself.
#pragma once

#if defined(__SSE2__) && !defined(KELVANE_NO_SIMD)
#define KELVANE_SSE2 1
#else
#define KELVANE_SSE2 0
#endif

#if KELVANE_SSE2
// What the levels past SSE2 ask of the processor, as SimdLevel detects them.
// Their code is built into functions of its own, marked so, and called only
// where the processor has the level.
#define KELVANE_TARGET_AVX2 __attribute__((target("avx2")))
#define KELVANE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif
