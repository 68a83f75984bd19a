/*
 * Decodes and encodes two camera log curves, each with a straight toe near black and a logarithm
 * above it. The formulas work on one channel; the templates pass them with the range to the shared
 * channel helpers.
 */
#pragma once
// Fujifilm F-Log (key 7) and F-Log2 (key 34), over code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline double flog_to_linear(double v) {
    if (v < 0.100537775223865) return (v - 0.092864) / 8.735631;
    // Undoes the encoder's logarithm: the subtracted 0.0170424 is the encoder's offset 0.009468
    // divided by 0.555556, so the two must change together.
    return std::pow(10.0, (v - 0.790453) / 0.344676) / 0.555556 - 0.017042386366090907;
}

inline double linear_to_flog(double x) {
    if (x < 0.00089) return x * 8.735631 + 0.092864;
    // Linear 0.18 encodes to about 0.459.
    return std::log10(x * 0.555556 + 0.009468) * 0.344676 + 0.790453;
}

inline double flog2_to_linear(double v) {
    if (v < 0.100686685370811) return (v - 0.092864) / 8.799461;
    return std::pow(10.0, (v - 0.384316) / 0.245281) / 5.555556 - 0.011669219066462474;
}

inline double linear_to_flog2(double x) {
    // At the cut the toe reaches 0.000889 * 8.799461 + 0.092864 = 0.1006867, which is where
    // flog2_to_linear changes branch.
    if (x < 0.000889) return x * 8.799461 + 0.092864;
    return std::log10(x * 5.555556 + 0.064829) * 0.245281 + 0.384316;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> flog_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::flog_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_flog(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_flog>(c, range);
}

template <typename T>
inline math::vector3<T> flog2_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::flog2_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_flog2(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_flog2>(c, range);
}

}  // namespace colorscience::gamma
