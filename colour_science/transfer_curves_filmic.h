#pragma once
// Filmic LogV3 (key 29), over code values. The two directions are separate published formulas
// that invert each other only approximately (within 0.011 in code value between linear 0.05 and
// 1, within 0.0015 between 0.1 and 1).

#include <algorithm>
#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline double filmic_logv3_to_linear(double v) {
    return std::pow(std::exp2(8 * v - 8), (1 - v) * 1.1612159730893894 + v * 0.6090138106343165);
}

// Every input at or below 0 encodes to 0: each maximum with 0 also yields 0 when its other
// operand is not a number (std::max returns its first argument when they are unordered).
inline double linear_to_filmic_logv3(double x) {
    const double s = std::max(0.0, (std::log2(x) + 8) * 0.125);
    return std::max(0.0, x * std::pow(x, 0.28985507246) + (1 - x) * (s * 0.8733 + 0.1267 * x));
}

}  // namespace formula

template <typename T>
inline math::vector3<T> filmic_logv3_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::filmic_logv3_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_filmic_logv3(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_filmic_logv3>(c, range);
}

}  // namespace colorscience::gamma
