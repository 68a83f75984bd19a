#pragma once
// Runs a per-pixel colour formula over a run of RGBA pixels eight at a time. The formula is
// written once, as a generic function of red, green and blue, and is called with plain floats
// for single pixels and with `f8` (eight floats in one AVX register, one lane per pixel) for
// groups of eight. Both evaluate the very same operations in the same order, each rounded
// once, so the two paths agree bit for bit; without AVX2 only the single-pixel path is built.

#include <cstdint>

#ifdef __AVX2__
#include "maths/simd.h"
#endif

namespace hvk {

// v > level ? level : v, and v < level ? level : v: NaN and -0 pass as they are.
inline float clamp_above(float v, float level) { return v > level ? level : v; }
inline float clamp_below(float v, float level) { return v < level ? level : v; }

#ifdef __AVX2__
struct f8 {
    __m256 v;
    f8(__m256 x) : v(x) {}
    f8(float x) : v(_mm256_set1_ps(x)) {}
    friend f8 operator+(f8 a, f8 b) { return _mm256_add_ps(a.v, b.v); }
    friend f8 operator-(f8 a, f8 b) { return _mm256_sub_ps(a.v, b.v); }
    friend f8 operator*(f8 a, f8 b) { return _mm256_mul_ps(a.v, b.v); }
    f8& operator*=(f8 b) { return *this = *this * b; }
};
// MINPS and MAXPS give their second operand when the comparison fails, NaN included.
inline f8 clamp_above(f8 v, f8 level) { return _mm256_min_ps(level.v, v.v); }
inline f8 clamp_below(f8 v, f8 level) { return _mm256_max_ps(level.v, v.v); }

// Four vectors of two RGBA pixels each <-> one vector per channel. A 4 x 4 transpose within
// each 128-bit half, its own inverse: the lanes hold the pixels in the order 0 2 4 6 1 3 5 7,
// the same for every channel.
inline void transpose_halves(__m256& a, __m256& b, __m256& c, __m256& d) {
    const __m256 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpackhi_ps(a, b);
    const __m256 t2 = _mm256_unpacklo_ps(c, d), t3 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    b = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    c = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    d = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}
#endif

// The 3x3 block of a row-major 4x4 matrix `m` times (r, g, b) as a column vector, each row
// summed left to right in single precision, as the CPU's matrix-vector product does; for
// floats and for f8.
template <class T>
inline void multiply_rgb(const float* m, T& r, T& g, T& b) {
    const T x = m[0] * r + m[1] * g + m[2] * b;
    const T y = m[4] * r + m[5] * g + m[6] * b;
    const T z = m[8] * r + m[9] * g + m[10] * b;
    r = x, g = y, b = z;
}

// Calls colour(r, g, b) (references, changed in place) for each of n RGBA pixels; alpha is
// left as it is.
template <class Colour>
inline void for_each_colour(float* p, uint32_t n, Colour colour) {
    uint32_t i = 0;
#ifdef __AVX2__
    for (; i + 8 <= n; i += 8) {
        float* q = p + 4 * i;
        __m256 r = _mm256_loadu_ps(q), g = _mm256_loadu_ps(q + 8), b = _mm256_loadu_ps(q + 16),
               a = _mm256_loadu_ps(q + 24);
        transpose_halves(r, g, b, a);
        f8 R = r, G = g, B = b;
        colour(R, G, B);
        r = R.v, g = G.v, b = B.v;
        transpose_halves(r, g, b, a);
        _mm256_storeu_ps(q, r);
        _mm256_storeu_ps(q + 8, g);
        _mm256_storeu_ps(q + 16, b);
        _mm256_storeu_ps(q + 24, a);
    }
#endif
    for (; i < n; ++i) {
        float* q = p + 4 * i;
        float r = q[0], g = q[1], b = q[2];
        colour(r, g, b);
        q[0] = r, q[1] = g, q[2] = b;
    }
}

}  // namespace hvk
