#pragma once
// The walks the spline evaluators' batch methods share. A path is a function object with
// `float operator()(float)` and, where AVX2 is available, `__m128 operator()(__m128)` giving the
// same results for four inputs at once.

#include <array>
#include <bit>
#include <cstddef>

#ifdef __AVX2__
#include "maths/simd.h"
#endif

namespace math {

#ifdef __AVX512F__
// A path that also takes eight inputs at once, `__m256 operator()(__m256)`, with the same
// results as its one-input form.
template <class Path>
concept eight_lane_path = requires(const Path& path, const float* in) {
    _mm256_storeu_ps(nullptr, path(_mm256_loadu_ps(in)));
};
#endif

// out[i] = path(in[i]) for i < count, eight or four at a time where possible; out may be in.
template <class Path>
void walk_values(const Path& path, const float* in, float* out, std::size_t count) noexcept {
    std::size_t i = 0;
#ifdef __AVX512F__
    if constexpr (eight_lane_path<Path>)
        for (; i + 8 <= count; i += 8) _mm256_storeu_ps(out + i, path(_mm256_loadu_ps(in + i)));
#endif
#ifdef __AVX2__
    for (; i + 4 <= count; i += 4) _mm_storeu_ps(out + i, path(_mm_loadu_ps(in + i)));
#endif
    for (; i < count; ++i) out[i] = path(in[i]);
}

// The colour of RGBA pixels in place, red through `red`, green through `green`, blue through
// `blue`; alpha is left as it is. Four pixels at a time are turned into vectors of red, green,
// blue and alpha and back.
template <class Red, class Green, class Blue>
void walk_rgb(const Red& red, const Green& green, const Blue& blue, float* rgba, std::size_t pixels) noexcept {
    std::size_t i = 0;
#ifdef __AVX512F__
    // Eight pixels at a time: two vectors of four pixels, picked apart into eight reds, greens
    // and blues, and put back together with the alphas they had.
    if constexpr (eight_lane_path<Red> && eight_lane_path<Green> && eight_lane_path<Blue>) {
        const __m512i red_at = _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m512i green_at = _mm512_add_epi32(red_at, _mm512_set1_epi32(1));
        const __m512i blue_at = _mm512_add_epi32(red_at, _mm512_set1_epi32(2));
        // Back: red k in lane k and green k in lane 8 + k of one vector, blue k in lane 16 + k
        // (lane k of the other); pixels 0-3 first, then 4-7.
        const __m512i first_at = _mm512_setr_epi32(0, 8, 16, 0, 1, 9, 17, 0, 2, 10, 18, 0, 3, 11, 19, 0);
        const __m512i second_at = _mm512_add_epi32(first_at, _mm512_set1_epi32(4));
        for (; i + 8 <= pixels; i += 8) {
            float* p = rgba + 4 * i;
            const __m512 a = _mm512_loadu_ps(p), b = _mm512_loadu_ps(p + 16);
            const __m256 r = red(_mm512_castps512_ps256(_mm512_permutex2var_ps(a, red_at, b)));
            const __m256 g = green(_mm512_castps512_ps256(_mm512_permutex2var_ps(a, green_at, b)));
            const __m512 bl =
                _mm512_castps256_ps512(blue(_mm512_castps512_ps256(_mm512_permutex2var_ps(a, blue_at, b))));
            const __m512 rg = _mm512_castpd_ps(
                _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(r)), _mm256_castps_pd(g), 1));
            _mm512_storeu_ps(p, _mm512_mask_blend_ps(0x8888, _mm512_permutex2var_ps(rg, first_at, bl), a));
            _mm512_storeu_ps(p + 16, _mm512_mask_blend_ps(0x8888, _mm512_permutex2var_ps(rg, second_at, bl), b));
        }
    }
#endif
#ifdef __AVX2__
    for (; i + 4 <= pixels; i += 4) {
        float* p = rgba + 4 * i;
        __m128 r = _mm_loadu_ps(p), g = _mm_loadu_ps(p + 4), b = _mm_loadu_ps(p + 8), a = _mm_loadu_ps(p + 12);
        _MM_TRANSPOSE4_PS(r, g, b, a);
        r = red(r);
        g = green(g);
        b = blue(b);
        _MM_TRANSPOSE4_PS(r, g, b, a);
        _mm_storeu_ps(p, r);
        _mm_storeu_ps(p + 4, g);
        _mm_storeu_ps(p + 8, b);
        _mm_storeu_ps(p + 12, a);
    }
#endif
    for (; i < pixels; ++i) {
        float* p = rgba + 4 * i;
        p[0] = red(p[0]);
        p[1] = green(p[1]);
        p[2] = blue(p[2]);
    }
}

#ifdef __AVX2__
// `out` with the lanes set in the mask `lanes` replaced by one(x) of the same lane of `x`: the
// inputs a vector path leaves to the evaluator's own operator(). For vectors of four or eight
// floats.
template <class Vector, class One>
Vector replace_lanes(Vector x, Vector out, int lanes, const One& one) noexcept {
    constexpr std::size_t count = sizeof(Vector) / sizeof(float);
    const auto in_lanes = std::bit_cast<std::array<float, count>>(x);
    auto out_lanes = std::bit_cast<std::array<float, count>>(out);
    for (std::size_t k = 0; k < count; ++k)
        if (lanes & (1 << k)) out_lanes[k] = one(in_lanes[k]);
    return std::bit_cast<Vector>(out_lanes);
}
#endif

#ifdef __AVX512F__
// Eight rows of four doubles (row k at rows[k], lane k) as their four columns.
struct eight_rows_columns {
    __m512d first, second, third, fourth;
};
inline eight_rows_columns columns_of_rows(const double* const (&rows)[8]) noexcept {
    const auto pair = [&](int k) {  // rows k and k + 4 in the low and high halves
        return _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(rows[k])), _mm256_loadu_pd(rows[k + 4]), 1);
    };
    const __m512d z0 = pair(0), z1 = pair(1), z2 = pair(2), z3 = pair(3);
    // Columns one and three of each row, then two and four, side by side for rows 0 and 1 (and
    // 4 and 5), and for rows 2 and 3 (and 6 and 7).
    const __m512d odd01 = _mm512_unpacklo_pd(z0, z1), even01 = _mm512_unpackhi_pd(z0, z1);
    const __m512d odd23 = _mm512_unpacklo_pd(z2, z3), even23 = _mm512_unpackhi_pd(z2, z3);
    const __m512i low = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i high = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    return {_mm512_permutex2var_pd(odd01, low, odd23), _mm512_permutex2var_pd(even01, low, even23),
            _mm512_permutex2var_pd(odd01, high, odd23), _mm512_permutex2var_pd(even01, high, even23)};
}
#endif

}  // namespace math
