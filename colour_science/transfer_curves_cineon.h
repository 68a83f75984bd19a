#pragma once
// Kodak Cineon (key 20), over code values: 685 is the 10-bit reference white, 300 codes a decade.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline constexpr double cineon_black = 0.0107977516232771;  // 10^((95 - 685) / 300)
inline constexpr double cineon_gain = 0.9892022483767229;   // 1 - cineon_black

inline double cineon_to_linear(double v) {
    return (std::pow(10.0, (v * 1023 - 685) / 300) - cineon_black) / cineon_gain;
}

// Below linear -0.0109 the logarithm has no real value and the result is not a number.
inline double linear_to_cineon(double x) { return (std::log10(x * cineon_gain + cineon_black) * 300 + 685) / 1023; }

}  // namespace formula

template <typename T>
inline math::vector3<T> cineon_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::cineon_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_cineon(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_cineon>(c, range);
}

}  // namespace colorscience::gamma
