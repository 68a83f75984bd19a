#pragma once
// What every transfer curve shares: the function shape, the code-value range step and the
// per-channel evaluation in double precision.
//
// A decoder turns code values into linear light, an encoder linear light into code values. Both
// take an RGB triple and a code-value range and transform the three channels independently with
// the same formula: each channel is widened to double, stepped into the formula's domain,
// transformed, stepped back and narrowed to float. Everything here is inline and allocation-free
// so a kernel can call a curve once per pixel.

#include "colour_science/enumerations.h"
#include "maths/vector3.h"

namespace colorscience::gamma {

// A decoder or an encoder, as the key-to-curve maps hold them.
using curve_function = math::vector3<float> (*)(const math::vector3<float>&, data_range::type);

// The range step's scale, 876/1023, used as exactly this literal (one unit in the last place
// below the correctly rounded quotient), and its offset, 64/1023.
inline constexpr double legal_scale = 0.8563049853372433;
inline constexpr double legal_offset = 0.06256109481915934;

// The domain a published curve is written over, which fixes the range step that reaches it.
enum class curve_domain {
    code_value,        // the 10-bit code / 1023; legal-range signals are compressed into it
    legal_normalised,  // code 64 reads 0 and code 940 reads 1; full-range signals are expanded
    none,              // the range argument is ignored
};

// The decoder's step, before the formula.
template <curve_domain domain, typename T>
constexpr T range_step_before_decoding(T v, data_range::type range, T scale, T offset) {
    if constexpr (domain == curve_domain::code_value) {
        if (range == data_range::legal) return v * scale + offset;
    } else if constexpr (domain == curve_domain::legal_normalised) {
        if (range == data_range::full) return (v - offset) / scale;
    }
    return v;
}

// The encoder's step, after the formula.
template <curve_domain domain, typename T>
constexpr T range_step_after_encoding(T y, data_range::type range, T scale, T offset) {
    if constexpr (domain == curve_domain::code_value) {
        if (range == data_range::legal) return (y - offset) / scale;
    } else if constexpr (domain == curve_domain::legal_normalised) {
        if (range == data_range::full) return y * scale + offset;
    }
    return y;
}

// Decodes each channel in double precision: range step, then `formula` (a function of one
// double, bound at compile time so that it inlines).
template <curve_domain domain, auto formula, typename T>
inline math::vector3<T> decode_channels(const math::vector3<T>& code, data_range::type range) {
    const auto one = [&](T c) {
        const double v = range_step_before_decoding<domain>(static_cast<double>(c), range, legal_scale, legal_offset);
        return static_cast<T>(formula(v));
    };
    return {one(code.x), one(code.y), one(code.z)};
}

// Encodes each channel in double precision: `formula`, then the range step.
template <curve_domain domain, auto formula, typename T>
inline math::vector3<T> encode_channels(const math::vector3<T>& linear, data_range::type range) {
    const auto one = [&](T c) {
        const double y = formula(static_cast<double>(c));
        return static_cast<T>(range_step_after_encoding<domain>(y, range, legal_scale, legal_offset));
    };
    return {one(linear.x), one(linear.y), one(linear.z)};
}

}  // namespace colorscience::gamma
