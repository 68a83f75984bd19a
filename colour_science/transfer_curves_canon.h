#pragma once
// Canon Log (key 21), Canon Log 2 (key 9) and Canon Log 3 (key 10), over legal-normalised code
// values; linear light is scaled by 0.9 on the way in and out.

#include <algorithm>
#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

// Canon Log is clamped to its defined range: codes below -0.0684932 decode as that code, and
// linear values (before the 0.9 scale) are held within [-0.0452664, 8.00903] when encoding.
inline double clog_to_linear(double v) {
    const double e = v < -0.0684932 ? -0.2675170466571921 : (std::min(v, 1.08676) - 0.0730597) / 0.529136;
    return (std::pow(10.0, e) - 1) / 10.1596 * 0.9;
}

inline double linear_to_clog(double x) {
    double xs = x / 0.9;
    xs = xs < -0.0452664 ? -0.0452664 : std::min(8.00903, xs);
    return std::log10(xs * 10.1596 + 1) * 0.529136 + 0.0730597;
}

inline constexpr double clog2_black = 0.035388128;
inline constexpr double clog2_gain = 87.09937546;
inline constexpr double clog2_slope = 0.281863093;
// The encoder switches branches where the decoder reads code 0.035388128 as a full-range code
// value, not at linear 0; between this point and 0 it keeps the upper form.
inline constexpr double clog2_encoder_branch = -0.00754669075534688;

inline double clog2_to_linear(double v) {
    const double y = v < clog2_black ? -(std::pow(10.0, (clog2_black - v) / clog2_slope) - 1)
                                     : std::pow(10.0, (v - clog2_black) / clog2_slope) - 1;
    return y / clog2_gain * 0.9;
}

inline double linear_to_clog2(double x) {
    const double xs = x / 0.9;
    if (xs < clog2_encoder_branch) return -(std::log10(1 - xs * clog2_gain) * clog2_slope - clog2_black);
    return std::log10(xs * clog2_gain + 1) * clog2_slope + clog2_black;
}

inline double clog3_to_linear(double v) {
    double y;
    if (v < 0.04076162)
        y = (std::pow(10.0, (0.07623209 - v) / 0.42889912) - 1) / -14.98325;
    else if (v <= 0.105357102)
        y = (v - 0.073059361) / 2.3069815;
    else
        y = (std::pow(10.0, (v - 0.069886632) / 0.42889912) - 1) / 14.98325;
    return y * 0.9;
}

// The thresholds are stored as -0.0139999986 and 0.0140000014, not -0.014 and 0.014.
inline double linear_to_clog3(double x) {
    const double xs = x / 0.9;
    if (xs < -0.0139999986) return -0.42889912 * std::log10(1 - xs * 14.98325) + 0.07623209;
    if (xs <= 0.0140000014) return xs * 2.3069815 + 0.073059361;
    return 0.42889912 * std::log10(xs * 14.98325 + 1) + 0.069886632;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> clog_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::legal_normalised, formula::clog_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_clog(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::legal_normalised, formula::linear_to_clog>(c, range);
}

template <typename T>
inline math::vector3<T> clog2_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::legal_normalised, formula::clog2_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_clog2(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::legal_normalised, formula::linear_to_clog2>(c, range);
}

template <typename T>
inline math::vector3<T> clog3_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::legal_normalised, formula::clog3_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_clog3(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::legal_normalised, formula::linear_to_clog3>(c, range);
}

}  // namespace colorscience::gamma
