#pragma once
// Apple Log (key 35), over code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline constexpr double apple_log_black = 0.05641088;  // minus the linear value of code 0

// Negative codes (and codes that are not numbers) decode as code 0.
inline double apple_log_to_linear(double v) {
    if (v >= 0.20855531595464202) return std::exp2((v - 0.69336945) / 0.08550479) - 0.00964052;
    if (v < 0 || std::isnan(v)) return -apple_log_black;
    return std::sqrt(v / 47.28711236) - apple_log_black;
}

// Linear values below the curve's black (and values that are not numbers) encode as code 0.
inline double linear_to_apple_log(double x) {
    if (x >= 0.01) return std::log2(x + 0.00964052) * 0.08550479 + 0.69336945;
    if (x < -apple_log_black || std::isnan(x)) return 0;
    const double d = x + apple_log_black;
    return 47.28711236 * (d * d);
}

}  // namespace formula

template <typename T>
inline math::vector3<T> apple_log_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::apple_log_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_apple_log(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_apple_log>(c, range);
}

}  // namespace colorscience::gamma
