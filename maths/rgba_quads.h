#pragma once
// Vector walk over the colour of RGBA float pixels, four pixels at a time: the four pixels are
// turned into vectors of red, green, blue and alpha, each colour vector goes through its own
// function, and the pixels are put back with alpha untouched.

#include <cstddef>

#ifdef __AVX2__
#include <immintrin.h>

namespace math {

// Changes the first (pixels / 4) * 4 pixels in place and returns how many that is.
template <class Red, class Green, class Blue>
std::size_t rgb_quads(float* rgba, std::size_t pixels, const Red& red, const Green& green, const Blue& blue) noexcept {
    std::size_t i = 0;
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
    return i;
}

}  // namespace math

#endif
