#pragma once
// Nikon N-Log (key 12), over code values; the formula works on 10-bit codes.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline double nlog_to_linear(double v) {
    const double t = v * 1023;
    if (t < 452) return std::pow(t / 650, 3.0) - 0.0075;
    return std::exp((t - 619) / 150);
}

// Below linear -0.0075 the cube root has no real value and the result is not a number.
inline double linear_to_nlog(double x) {
    const double t = x < 0.328 ? std::pow(x + 0.0075, 0.3333333333333333) * 650 : std::log(x) * 150 + 619;
    return t / 1023;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> nlog_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::nlog_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_nlog(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_nlog>(c, range);
}

}  // namespace colorscience::gamma
