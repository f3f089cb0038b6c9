// Whether the SSE2 fast paths are built. Every x86-64 processor has SSE2;
// a build made with KELVANE_ENABLE_SIMD OFF defines KELVANE_NO_SIMD and
// builds the plain paths alone, so that their tests keep them honest. Code
// guarded by this macro includes <emmintrin.h> itself.
#pragma once

#if defined(__SSE2__) && !defined(KELVANE_NO_SIMD)
#define KELVANE_SSE2 1
#else
#define KELVANE_SSE2 0
#endif
