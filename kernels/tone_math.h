#pragma once
// Small numeric pieces of the tone kernels: a power function that the compiler can vectorise
// (the grading curves need about single-precision accuracy, not the library's correctly
// rounded pow, and they run on every channel of every pixel).

#include <bit>
#include <cmath>
#include <cstdint>

#include "kernels/kernel_support.h"

namespace hvk {

// log2(x) for finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), ln m from the series of
// atanh with s = (m - 1) / (m + 1), |s| <= 0.172, to s^9 (error below 1e-9 before rounding).
inline float log2_positive(float x) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    std::int32_t e = std::int32_t((bits >> 23) & 0xff) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;  // m in [1, 2)
    float m = std::bit_cast<float>(bits);
    const bool high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    e = high ? e + 1 : e;
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float series = s * (2.0f + s2 * (2.0f / 3.0f + s2 * (2.0f / 5.0f + s2 * (2.0f / 7.0f + s2 * (2.0f / 9.0f)))));
    return float(e) + series * 1.44269504f;
}

// 2^y, y clamped to [-126, 127] (NaN as -126): 2^k by the exponent bits times 2^f, f in [-0.5, 0.5], from
// the Taylor series of e^(f ln 2) to the 7th power (error below 1e-8).
inline float exp2_clamped(float y) {
    y = y > -126.0f ? y : -126.0f;  // NaN goes to -126 too: no NaN reaches the integer conversion
    y = y < 127.0f ? y : 127.0f;
    const float k = (y + 12582912.0f) - 12582912.0f;  // nearest integer (|y| < 2^22)
    const float f = (y - k) * 0.693147181f;
    const float p =
        1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6 + f * (1.0f / 24 + f * (1.0f / 120 + f * (1.0f / 720 + f * (1.0f / 5040)))))));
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

// Applies f to red, green and blue of a run of RGBA pixels, alpha untouched. f runs over every
// component (alpha restored afterwards), which lets the compiler vectorise it.
template <class F>
inline void apply_to_colour(float* p, uint32_t n, F f) {
    float alpha[kRun];
    for (uint32_t i = 0; i < n; ++i) alpha[i] = p[4 * i + 3];
    for (uint32_t i = 0; i < 4 * n; ++i) p[i] = f(p[i]);
    for (uint32_t i = 0; i < n; ++i) p[4 * i + 3] = alpha[i];
}

}  // namespace hvk
