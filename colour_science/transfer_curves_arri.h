/*
 * Each curve is a pair of scalar formulas, one per direction, that the templates at the end run
 * over three channels. Both curves join a straight line for dark values to a logarithm, and the
 * line keeps the logarithm's argument positive. The range step happens outside the formulas, so
 * they see only full-range code values.
 */
#pragma once
// ARRI LogC3 at exposure index 800 (key 4) and ARRI LogC4 (key 36), over code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline double logc_to_linear(double v) {
    if (v > 0.149658) return (std::pow(10.0, (v - 0.385537) / 0.24719) - 0.052272) / 5.555556;
    return (v - 0.092809) / 5.367655;
}

// The branch points match: 0.010591 * 5.367655 + 0.092809 = 0.149658, where the decoder switches.
// Linear 0.18 encodes to about 0.391.
inline double linear_to_logc(double x) {
    if (x > 0.010591) return std::log10(x * 5.555556 + 0.052272) * 0.24719 + 0.385537;
    return x * 5.367655 + 0.092809;
}

inline constexpr double logc4_a = 2231.8263090676883;
inline constexpr double logc4_s = 0.1135972086105891;
// Minus the linear value of code 0, where the straight extension with slope logc4_s takes over.
inline constexpr double logc4_t = 0.01805699611991131;
inline constexpr double logc4_code_offset = 0.09286412512218964;
// Adds up to 1 with logc4_code_offset, so code 1 reaches exponent 14 + 6 = 20 and decodes to (2^20
// - 64) / 2231.826, about 469.8.
inline constexpr double logc4_code_scale = 0.9071358748778103;

inline double logc4_to_linear(double v) {
    if (v < 0) return v * logc4_s - logc4_t;
    // The exponent is rounded to single precision before the power is taken.
    const float exponent = static_cast<float>((v - logc4_code_offset) * 14 / logc4_code_scale + 6);
    return (std::exp2(static_cast<double>(exponent)) - 64) / logc4_a;
}

inline double linear_to_logc4(double x) {
    if (x < -logc4_t) return (x + logc4_t) / logc4_s;
    // Linear 0 gives log2(64) - 6 = 0 and so encodes to logc4_code_offset.
    return (std::log2(x * logc4_a + 64) - 6) / 14 * logc4_code_scale + logc4_code_offset;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> logc_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::logc_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_logc(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_logc>(c, range);
}

template <typename T>
inline math::vector3<T> logc4_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::logc4_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_logc4(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_logc4>(c, range);
}

}  // namespace colorscience::gamma
