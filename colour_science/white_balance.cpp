#include "colour_science/white_balance.h"

#include "colour_science/colour_tables.h"
#include "colour_science/locus_clamp.h"
#include "colour_science/robertson.h"

#include <limits>

namespace colorscience {

namespace {

constexpr float float_epsilon = std::numeric_limits<float>::epsilon();

// Distance by which a target is kept away from the spectral locus.
constexpr float locus_margin = 0.05f;

// Length of d, or 1 when it is too short to divide by.
float safe_length(math::vector2<float> d) {
    const float l = d.length();
    return l > float_epsilon ? l : 1.0f;
}

// from + margin * direction / length
math::vector2<float> step_along(math::vector2<float> from, math::vector2<float> direction, float length) {
    return {from.x + locus_margin * direction.x / length, from.y + locus_margin * direction.y / length};
}

}  // namespace

white_balance_model::white_balance_model(gamut::type key)
    : white{0.0f, 0.0f, 0.0f}, gamut(key), kelvin(0.0f), tint(0.0f) {
    if (const math::matrix4<float>* m = rgb_to_xyz_matrices().find(key)) white = math::row_sums(*m);
}

bool white_balance_model::has_colour_space() const { return rgb_to_xyz_matrices().contains(gamut); }

math::vector2<float> white_balance_model::target_chromaticity() const {
    // Where the white sits: its correlated colour temperature and its offset from the locus.
    const math::vector2<float> c = math::xyz_to_xy(white);
    const isotemperature_point own = uv_to_isotemperature(cie1960_uv(c));

    // Move the temperature by kelvin and the offset by tint, in single precision.
    const float temperature = static_cast<float>(own.temperature);
    const float tint_term = static_cast<float>(own.offset) * tint_units_per_offset + tint;
    const float new_temperature = temperature + kelvin;
    const math::vector2<double> moved =
        isotemperature_to_uv(1000000.0 / new_temperature, tint_term * offset_per_tint_unit);
    const math::vector2<float> target = cie1931_xy(moved);

    // Push the target 0.05 further out; if that crosses the locus, settle 0.05 inside the crossing.
    const math::vector2<float> outwards = target - c;
    const math::vector2<float> pushed = step_along(target, outwards, safe_length(outwards));
    if (const auto crossing = clamp_to_spectral_locus(c, pushed)) {
        const math::vector2<float> inwards = c - *crossing;
        return step_along(*crossing, inwards, safe_length(inwards));
    }
    return target;
}

math::matrix4<float> white_balance_model::white_balance_matrix() const {
    if (!has_colour_space()) return math::matrix4<float>::identity();

    const math::vector3<float> target = math::xy_to_xyz(target_chromaticity());
    const math::matrix4<float>& B = bradford_matrix;
    float gain[3];
    for (int i = 0; i < 3; ++i) {
        const float cone_target = (B(i, 0) * target.x + B(i, 1)) + B(i, 2) * target.z;
        const float cone_white = (B(i, 0) * white.x + B(i, 1) * white.y) + B(i, 2) * white.z;
        gain[i] = cone_white / cone_target;
    }

    math::matrix4<float> result = bradford_inverse_matrix;
    result *= math::matrix4<float>::diagonal(gain[0], gain[1], gain[2]);
    result *= B;
    return result;
}

}  // namespace colorscience
