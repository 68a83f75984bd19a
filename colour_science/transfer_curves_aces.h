/*
 * Scalar formulas convert one channel in double precision, and the templates below apply them to a
 * triple through the shared channel helpers. A legal-range signal is compressed before decoding
 * and expanded after encoding. Each decoder and encoder must change together, because their
 * thresholds are the same point seen from either side.
 */
#pragma once
// The Academy's log encodings ACEScct (key 18) and ACEScc (key 19), over code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

// No upper limit: large codes decode beyond the half-float maximum.
inline double acescct_to_linear(double v) {
    if (v > 0.155251141552511) return std::exp2(v * 17.52 - 9.72);
    return (v - 0.0729055341958355) / 10.5402377416545;
}

// The pieces meet at 2^-7: (-7 + 9.72) / 17.52 = 0.15525, the decoder's threshold. The linear
// piece also keeps zero and negative values away from the logarithm.
inline double linear_to_acescct(double x) {
    if (x <= 0.0078125) return x * 10.5402377416545 + 0.0729055341958355;
    return (std::log2(x) + 9.72) / 17.52;
}

inline constexpr double acescc_half_max = 65504;

inline double acescc_to_linear(double v) {
    const double e = std::exp2(v * 17.52 - 9.72);
    // Below the code of 2^-15, which is (-15 + 9.72) / 17.52 = -0.30137, this undoes the encoder's
    // halving and 2^-16 shift.
    if (v < -0.3013698630136986) return (e - 0x1p-16) * 2;
    if (v >= 1.4679963120447153) return acescc_half_max;
    return e;
}

inline double linear_to_acescc(double x) {
    // Negative values share the code of zero, (-16 + 9.72) / 17.52 = -0.3584.
    const double l = x < 0 ? -16.0 : x < 0x1p-15 ? std::log2(0x1p-16 + x * 0.5) : std::log2(x);
    return (l + 9.72) / 17.52;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> acescct_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::acescct_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_acescct(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_acescct>(c, range);
}

template <typename T>
inline math::vector3<T> acescc_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::acescc_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_acescc(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_acescc>(c, range);
}

}  // namespace colorscience::gamma
