#pragma once
// The walks the spline evaluators' batch methods share. A path is a function object with
// `float operator()(float)` and, where AVX2 is available, `__m128 operator()(__m128)` giving the
// same results for four inputs at once.

#include <cstddef>

#ifdef __AVX2__
#include <immintrin.h>
#endif

namespace math {

// out[i] = path(in[i]) for i < count, four at a time where possible; out may be in.
template <class Path>
void walk_values(const Path& path, const float* in, float* out, std::size_t count) noexcept {
    std::size_t i = 0;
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
// inputs a vector path leaves to the evaluator's own operator().
template <class One>
__m128 replace_lanes(__m128 x, __m128 out, int lanes, const One& one) noexcept {
    alignas(16) float in_lanes[4];
    alignas(16) float out_lanes[4];
    _mm_store_ps(in_lanes, x);
    _mm_store_ps(out_lanes, out);
    for (int k = 0; k < 4; ++k)
        if (lanes & (1 << k)) out_lanes[k] = one(in_lanes[k]);
    return _mm_load_ps(out_lanes);
}
#endif

}  // namespace math
