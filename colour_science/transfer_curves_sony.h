/*
 * Converts two camera log curves to and from linear light, channel by channel through the shared
 * helpers. The curves differ in curve_domain, which the range step depends on, so a formula and
 * the domain its template names must stay paired.
 */
#pragma once
// Sony S-Log2 (key 1, over legal-normalised code values, scaled by 0.9 * 219 / 155) and
// S-Log3 (key 2, over code values).

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

// The code of linear 0, equal to log10(0.037584) * 0.432699 + 0.646596; both directions change
// branch at this point.
inline constexpr double slog2_black = 0.030001222851889303;

inline double slog2_to_linear(double v) {
    const double y =
        v < slog2_black ? (v - slog2_black) / 5 : std::pow(10.0, (v - 0.616596 - 0.03) / 0.432699) - 0.037584;
    return y * 0.9 * 219 / 155;
}

inline double linear_to_slog2(double x) {
    // Divides out the decoder's factor 0.9 * 219 / 155, about 1.2716, before the curve is applied.
    const double xs = x * 155 / 219 / 0.9;
    return xs < 0 ? xs * 5 + slog2_black : std::log10(xs + 0.037584) * 0.432699 + 0.616596 + 0.03;
}

inline double slog3_to_linear(double v) {
    // The threshold is (95 + 76.21029469289999) / 1023, the code of linear 0.01125, where the
    // encoder changes branch.
    if (v < 0.16736099187966763) return (v * 1023 - 95) * 0.01125 / 76.21029469289999;
    return std::pow(10.0, (v * 1023 - 420) / 261.5) * 0.19 - 0.01;
}

inline double linear_to_slog3(double x) {
    if (x < 0.01125) return (x * 76.21029469289999 / 0.01125 + 95) / 1023;
    // Linear 0.18 makes the logarithm 0, so it encodes to 420 / 1023, about 0.4106.
    return (std::log10((x + 0.01) / 0.19) * 261.5 + 420) / 1023;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> slog2_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::legal_normalised, formula::slog2_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_slog2(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::legal_normalised, formula::linear_to_slog2>(c, range);
}

template <typename T>
inline math::vector3<T> slog3_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::slog3_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_slog3(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_slog3>(c, range);
}

}  // namespace colorscience::gamma
