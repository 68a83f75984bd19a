#pragma once
// RED Log3G10, version 2 (key 3), over code values. Unlike every other curve it is computed in
// single precision with single-precision constants, range step included.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

// The range step's scale and offset held in single precision.
inline constexpr float log3g10_legal_scale = 0.8563050031661987f;
inline constexpr float log3g10_legal_offset = 0.06256109476089478f;

inline float log3g10_to_linear(float v) {
    const float y = v < 0.0f ? v / 15.1927f : (std::pow(10.0f, v / 0.224282f) - 1.0f) / 155.975327f;
    return y - 0.01f;
}

inline float linear_to_log3g10(float x) {
    const float xs = x + 0.01f;
    return xs < 0.0f ? xs * 15.1927f : std::log10(xs * 155.975327f + 1.0f) * 0.224282f;
}

}  // namespace formula

template <typename T>
inline math::vector3<T> log3g10_to_linear(const math::vector3<T>& c, data_range::type range) {
    const auto one = [range](T code) {
        const float v = range_step_before_decoding<curve_domain::code_value>(
            static_cast<float>(code), range, formula::log3g10_legal_scale, formula::log3g10_legal_offset);
        return static_cast<T>(formula::log3g10_to_linear(v));
    };
    return {one(c.x), one(c.y), one(c.z)};
}

template <typename T>
inline math::vector3<T> linear_to_log3g10(const math::vector3<T>& c, data_range::type range) {
    const auto one = [range](T linear) {
        const float y = formula::linear_to_log3g10(static_cast<float>(linear));
        return static_cast<T>(range_step_after_encoding<curve_domain::code_value>(
            y, range, formula::log3g10_legal_scale, formula::log3g10_legal_offset));
    };
    return {one(c.x), one(c.y), one(c.z)};
}

}  // namespace colorscience::gamma
