#pragma once
// Small numeric pieces of the tone kernels: a power function for one value and for eight at a
// time, giving the same bits (the grading curves need about single-precision accuracy, not the
// library's correctly rounded pow, and they run on every channel of every pixel).

#include <bit>
#include <cmath>
#include <cstdint>

#include "kernels/colour_vectors.h"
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
// infinity stays infinite; a NaN gives 0. Written without branches, as selects.
inline float signed_pow(float v, float p) {
    const float a = std::fabs(v);
    const float r = exp2_clamped(p * log2_positive(a));
    const float m = a > 0.0f ? (a < INFINITY ? r : a) : 0.0f;
    return std::copysign(m, v);
}

#ifdef __AVX2__
// signed_pow of eight values, operation for operation as the single-value functions above (the
// selects written as blends and masks), so both give the same bits.
inline f8 signed_pow(f8 v, f8 power) {
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 a = _mm256_and_ps(v.v, absMask);
    // log2_positive(a)
    const __m256 subnormal = _mm256_cmp_ps(a, _mm256_set1_ps(1.17549435e-38f), _CMP_LT_OQ);
    const __m256 x = _mm256_mul_ps(a, _mm256_blendv_ps(_mm256_set1_ps(1.0f), _mm256_set1_ps(8388608.0f), subnormal));
    const __m256 unscale = _mm256_and_ps(subnormal, _mm256_set1_ps(-23.0f));
    const __m256i bits = _mm256_castps_si256(x);
    const __m256i e = _mm256_srai_epi32(_mm256_sub_epi32(bits, _mm256_set1_epi32(0x3f3504f3)), 23);
    const __m256 m = _mm256_castsi256_ps(_mm256_sub_epi32(bits, _mm256_slli_epi32(e, 23)));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 s = _mm256_div_ps(_mm256_sub_ps(m, one), _mm256_add_ps(m, one));
    const __m256 s2 = _mm256_mul_ps(s, s), s4 = _mm256_mul_ps(s2, s2);
    const __m256 low = _mm256_fmadd_ps(s2, _mm256_set1_ps(0.961796694f), _mm256_set1_ps(2.88539008f));
    const __m256 high =
        _mm256_fmadd_ps(s4, _mm256_set1_ps(0.320598898f),
                        _mm256_fmadd_ps(s2, _mm256_set1_ps(0.412198583f), _mm256_set1_ps(0.577078016f)));
    const __m256 series = _mm256_fmadd_ps(s4, high, low);
    const __m256 log2a = _mm256_fmadd_ps(s, series, _mm256_add_ps(_mm256_cvtepi32_ps(e), unscale));
    // exp2_clamped(power * log2a); MAXPS / MINPS keep their second operand for NaN, as the
    // selects do
    __m256 y = _mm256_mul_ps(power.v, log2a);
    y = _mm256_max_ps(y, _mm256_set1_ps(-126.0f));
    y = _mm256_min_ps(y, _mm256_set1_ps(127.0f));
    const __m256 magic = _mm256_set1_ps(12582912.0f);
    const __m256 k = _mm256_sub_ps(_mm256_add_ps(y, magic), magic);
    const __m256 f = _mm256_sub_ps(y, k);
    const __m256 f2 = _mm256_mul_ps(f, f), f4 = _mm256_mul_ps(f2, f2);
    const __m256 p01 = _mm256_fmadd_ps(f, _mm256_set1_ps(0.693147181f), one);
    const __m256 p23 = _mm256_fmadd_ps(f, _mm256_set1_ps(0.0555041087f), _mm256_set1_ps(0.240226507f));
    const __m256 p45 = _mm256_fmadd_ps(f, _mm256_set1_ps(0.00133335582f), _mm256_set1_ps(0.00961812911f));
    const __m256 p67 = _mm256_fmadd_ps(f, _mm256_set1_ps(1.52527338e-05f), _mm256_set1_ps(0.000154035304f));
    const __m256 poly = _mm256_fmadd_ps(f4, _mm256_fmadd_ps(f2, p67, p45), _mm256_fmadd_ps(f2, p23, p01));
    const __m256i scale = _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvttps_epi32(k), _mm256_set1_epi32(127)), 23);
    const __m256 r = _mm256_mul_ps(poly, _mm256_castsi256_ps(scale));
    // a > 0 ? (a < inf ? r : a) : 0, with v's sign
    const __m256 finite = _mm256_cmp_ps(a, _mm256_set1_ps(INFINITY), _CMP_LT_OQ);
    const __m256 magnitude =
        _mm256_and_ps(_mm256_blendv_ps(a, r, finite), _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ));
    return _mm256_or_ps(magnitude, _mm256_andnot_ps(absMask, v.v));
}
#endif

}  // namespace hvk
