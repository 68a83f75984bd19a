#pragma once
// DJI D-Log (key 8) and D-Log M (key 37), over code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline double dlog_to_linear(double v) {
    if (v > 0.14) return (std::pow(10.0, v * 3.89616 - 2.27752) - 0.0108) / 0.9892;
    return (v - 0.0929) / 6.025;
}

inline double linear_to_dlog(double x) {
    if (x > 0.0078) return std::log10(x * 0.9892 + 0.0108) * 0.256663 + 0.584555;
    return x * 6.025 + 0.0929;
}

// D-Log M: a linear toe below code 0.2 and a logarithmic curve above it. The toe keeps its black
// point (code 0.043117 is linear 0) and rises to meet the logarithmic branch at code 0.2, so the
// curve is continuous there; a toe of slope 1 / 0.477067 would end 10% below the upper branch.
inline constexpr double dlogm_break_code = 0.2;
inline constexpr double dlogm_black_code = 0.043117;
inline constexpr double dlogm_break_linear = 0.36527040432526714;  // 10^(0.2 * 1.992133 - 0.718088) - 0.113733
inline constexpr double dlogm_toe_slope = 0.4294982515481827;      // (0.2 - 0.043117) / dlogm_break_linear

inline double dlogm_to_linear(double v) {
    if (v <= dlogm_break_code) return (v - dlogm_black_code) / dlogm_toe_slope;
    return std::pow(10.0, v * 1.992133 - 0.718088) - 0.113733;
}

// The exact inverse of the decoder, branch by branch.
inline double linear_to_dlogm(double x) {
    if (x <= dlogm_break_linear) return x * dlogm_toe_slope + dlogm_black_code;
    return (std::log10(x + 0.113733) + 0.718088) / 1.992133;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> dlog_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::dlog_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_dlog(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_dlog>(c, range);
}

template <typename T>
inline math::vector3<T> dlogm_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::dlogm_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_dlogm(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_dlogm>(c, range);
}

}  // namespace colorscience::gamma
