/*
 * Maps linear light to code values and back with a straight toe that joins a base-10 logarithm,
 * and applies that pair to the three channels of a vector.
 */
#pragma once
// Panasonic V-Log (keys 5 and 6), over code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline double vlog_to_linear(double v) {
    if (v < 0.181) return (v - 0.125) / 5.6;
    return std::pow(10.0, (v - 0.598206) / 0.241514) - 0.00873;
}

inline double linear_to_vlog(double x) {
    // The toe ends at 0.01 * 5.6 + 0.125 = 0.181, the decoder's threshold, so both directions pick
    // matching branches.
    if (x < 0.01) return x * 5.6 + 0.125;
    return std::log10(x + 0.00873) * 0.241514 + 0.598206;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> vlog_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::vlog_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_vlog(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_vlog>(c, range);
}

}  // namespace colorscience::gamma
