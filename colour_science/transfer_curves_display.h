/*
 * Converts RGB triples between display code values and linear light, with a scalar formula for
 * each direction and a vector template that runs it on the channels. The range argument goes to
 * the shared channel helpers, so the formulas know nothing of it.
 */
#pragma once
// sRGB (key 13) and Rec.709 (key 17), over code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline double srgb_to_linear(double v) {
    if (v < 0.04045) return v / 12.92;
    return std::pow((v + 0.055) / 1.055, 2.4);
}

// The encoder's scale is 1.055 held in single precision, so linear 1 encodes just below 1.
inline double linear_to_srgb(double x) {
    if (x < 0.0031308) return x * 12.92;
    return std::pow(x, 0.4166666666666667) * 1.0549999475479126 - 0.055;
}

inline double rec709_to_linear(double v) {
    if (v < 0.081) return v / 4.5;
    return std::pow((v + 0.099) / 1.099, 2.2222222222222223);
}

inline double linear_to_rec709(double x) {
    // The segments meet at 0.018 * 4.5 = 0.081, the decoder's threshold, so moving one means
    // moving the other.
    if (x < 0.018) return x * 4.5;
    return std::pow(x, 0.45) * 1.099 - 0.099;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> srgb_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::srgb_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_srgb(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_srgb>(c, range);
}

template <typename T>
inline math::vector3<T> rec709_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::rec709_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_rec709(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_rec709>(c, range);
}

}  // namespace colorscience::gamma
