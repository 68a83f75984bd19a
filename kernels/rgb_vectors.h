#pragma once
// Eight RGBA float pixels as four vectors of one component each, and back: kernels that work
// on colour channels load a block of pixels this way, run each channel through vector code and
// store the block with alpha untouched. Inside a vector the pixels come in the order 0 2 4 6
// 1 3 5 7, which the store undoes; per-pixel work does not depend on it.

#ifdef __AVX2__
#include <immintrin.h>

namespace hvk {

struct RgbaVectors {
    __m256 r, g, b, a;
};

// Transposes the four 4 x 4 blocks of floats held in the low and in the high halves of
// (v0, v1, v2, v3): element k of half h of vector j becomes element j of half h of vector k.
inline void transpose_halves(__m256& v0, __m256& v1, __m256& v2, __m256& v3) {
    const __m256 t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
    const __m256 t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
    v0 = _mm256_shuffle_ps(t0, t2, 0x44);
    v1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    v2 = _mm256_shuffle_ps(t1, t3, 0x44);
    v3 = _mm256_shuffle_ps(t1, t3, 0xEE);
}

inline RgbaVectors load_rgba8(const float* p) {
    RgbaVectors v{_mm256_loadu_ps(p), _mm256_loadu_ps(p + 8), _mm256_loadu_ps(p + 16), _mm256_loadu_ps(p + 24)};
    transpose_halves(v.r, v.g, v.b, v.a);
    return v;
}

inline void store_rgba8(float* p, RgbaVectors v) {
    transpose_halves(v.r, v.g, v.b, v.a);
    _mm256_storeu_ps(p, v.r);
    _mm256_storeu_ps(p + 8, v.g);
    _mm256_storeu_ps(p + 16, v.b);
    _mm256_storeu_ps(p + 24, v.a);
}

}  // namespace hvk

#endif
