#pragma once
// The x86 vector intrinsics, for the files that have vector paths.
//
// GCC 12's AVX-512 intrinsics start some results from an undefined vector, which its
// uninitialized checks report (as "is" or "may be" used uninitialized, depending on how the code
// around them is inlined) in every function they are inlined into. The report is about the
// compiler's own header, so it is silenced for that header alone. Clang has no such report.

#if defined(__AVX2__) || defined(__SSE2__)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#endif
