#pragma once
// Small numeric pieces of the tone kernels: a power function that the compiler can vectorise
// (the grading curves need about single-precision accuracy, not the library's correctly
// rounded pow, and they run on every channel of every pixel).

#include <bit>
#include <cmath>
#include <cstdint>

#include "kernels/kernel_support.h"

namespace hvk {

// log2(x) for finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)) (found with integer steps
// alone, subnormal x scaled up by 2^23 first), ln m from the series of atanh with
// s = (m - 1) / (m + 1), |s| <= 0.172, to s^9 (error below 1e-9 before rounding). The series is
// summed with fused multiply-adds in two halves that do not wait on each other, which keeps
// the chain of dependent steps short.
inline float log2_positive(float x) {
    const bool subnormal = x < 1.17549435e-38f;
    x *= subnormal ? 8388608.0f : 1.0f;
    const float unscale = subnormal ? -23.0f : 0.0f;
    const std::int32_t bits = std::bit_cast<std::int32_t>(x);
    const std::int32_t e = (bits - 0x3f3504f3) >> 23;  // 0x3f3504f3: sqrt(1/2)
    const float m = std::bit_cast<float>(bits - (e << 23));
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s, s4 = s2 * s2;
    // 2 / ((2k + 1) ln 2) for k = 0 .. 4
    const float low = std::fma(s2, 0.961796694f, 2.88539008f);
    const float high = std::fma(s4, 0.320598898f, std::fma(s2, 0.412198583f, 0.577078016f));
    const float series = std::fma(s4, high, low);
    return std::fma(s, series, float(e) + unscale);
}

// 2^y, y clamped to [-126, 127] (NaN as -126): 2^k by the exponent bits times 2^f, f in
// [-0.5, 0.5], from the Taylor series of e^(f ln 2) to the 7th power (error below 1e-8),
// summed with fused multiply-adds in independent pairs.
inline float exp2_clamped(float y) {
    y = y > -126.0f ? y : -126.0f;  // NaN goes to -126 too: no NaN reaches the integer conversion
    y = y < 127.0f ? y : 127.0f;
    const float k = (y + 12582912.0f) - 12582912.0f;  // nearest integer (|y| < 2^22)
    const float f = y - k;
    const float f2 = f * f, f4 = f2 * f2;
    // (ln 2)^n / n! for n = 0 .. 7
    const float p01 = std::fma(f, 0.693147181f, 1.0f);
    const float p23 = std::fma(f, 0.0555041087f, 0.240226507f);
    const float p45 = std::fma(f, 0.00133335582f, 0.00961812911f);
    const float p67 = std::fma(f, 1.52527338e-05f, 0.000154035304f);
    const float p = std::fma(f4, std::fma(f2, p67, p45), std::fma(f2, p23, p01));
    const std::uint32_t scale = std::uint32_t(std::int32_t(k) + 127) << 23;
    return p * std::bit_cast<float>(scale);
}

// |v|^p with v's sign, so curves keep negative values alive and symmetric; 0 stays 0 and an
// infinity stays infinite. Written without branches so that loops over pixels vectorise.
inline float signed_pow(float v, float p) {
    const float a = std::fabs(v);
    const float r = exp2_clamped(p * log2_positive(a));
    const float m = a > 0.0f ? (a < INFINITY ? r : a) : 0.0f;
    return std::copysign(m, v);
}

}  // namespace hvk

namespace hvk {

// Applies f to red, green and blue of a run of RGBA pixels, alpha untouched. The colour
// components are gathered side by side first, so that f runs over a plain array the compiler
// vectorises, with no lane spent on alpha.
template <class F>
inline void apply_to_colour(float* p, uint32_t n, F f) {
    alignas(32) float rgb[3 * kRun];
    for (uint32_t i = 0; i < n; ++i) {
        rgb[3 * i] = p[4 * i];
        rgb[3 * i + 1] = p[4 * i + 1];
        rgb[3 * i + 2] = p[4 * i + 2];
    }
    for (uint32_t j = 0; j < 3 * n; ++j) rgb[j] = f(rgb[j]);
    for (uint32_t i = 0; i < n; ++i) {
        p[4 * i] = rgb[3 * i];
        p[4 * i + 1] = rgb[3 * i + 1];
        p[4 * i + 2] = rgb[3 * i + 2];
    }
}

}  // namespace hvk
