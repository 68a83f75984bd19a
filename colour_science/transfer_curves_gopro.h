#pragma once
// GoPro Protune (key 22), over code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline double protune_to_linear(double v) { return (std::pow(113.0, v) - 1) / 112; }

// Below linear -1/112 the logarithm has no real value and the result is not a number.
inline double linear_to_protune(double x) { return std::log(x * 112 + 1) / 4.727387818712341; }  // ln(113)

}  // namespace formula

template <typename T>
inline math::vector3<T> protune_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::protune_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_protune(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_protune>(c, range);
}

}  // namespace colorscience::gamma
