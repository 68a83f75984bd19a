/*
 * Finds the temperature and tint offsets that make a picked colour neutral. solve_temperature_tint
 * takes the colour to XYZ, undoes the present white balance, places it and the colour space's
 * white on the locus, and returns the clamped differences. picker_gamut chooses the key that
 * selects the matrix.
 */
#include "window/geometry/white_balance_solve.h"

#include "colour_science/colour_tables.h"
#include "colour_science/robertson.h"
#include "colour_science/white_balance.h"
#include "maths/matrix4.h"

#include <algorithm>
#include <cmath>

namespace white_balance_picker {

namespace {

// Where a tristimulus value lies relative to the Planckian locus; nothing when it has no
// chromaticity.
std::optional<colorscience::isotemperature_point> place_on_locus(math::vector3<float> xyz) {
    const float sum = (xyz.x + xyz.y) + xyz.z;
    // The first test catches a zero sum, which cannot be divided by; a NaN passes it and is
    // stopped by isfinite.
    if (!(sum != 0.0f) || !std::isfinite(sum)) return std::nullopt;
    const math::vector2<float> xy{xyz.x / sum, xyz.y / sum};
    const colorscience::isotemperature_point p = colorscience::uv_to_isotemperature(colorscience::cie1960_uv(xy));
    if (!std::isfinite(p.temperature) || !std::isfinite(p.offset)) return std::nullopt;
    return p;
}

}  // namespace

colorscience::gamut::type picker_gamut(colorscience::gamut::type pack_gamut, bool output_transform,
                                       int output_transform_index) {
    if (!output_transform) return pack_gamut;
    return (output_transform_index >= 1 && output_transform_index <= 3) ? kRec2020Gamut : kRec709Gamut;
}

std::optional<offsets> solve_temperature_tint(colorscience::gamut::type key, float temperature, float tint,
                                              math::vector3<float> linear_rgb) {
    const math::matrix4<float>* to_xyz = colorscience::rgb_to_xyz_matrices().find(key);
    if (to_xyz == nullptr) return std::nullopt;

    colorscience::white_balance_model model(key);
    model.set_kelvin(temperature);
    model.set_tint(tint);
    const math::matrix4<float> undo = math::matrix4<float>::inverse(model.white_balance_matrix());

    // The picked colour with the present white balance taken out.
    const math::vector3<float> picked = undo * (*to_xyz * linear_rgb);
    // The row sums equal the matrix applied to (1, 1, 1), which is the XYZ of the colour space's
    // white.
    const math::vector3<float> white = math::row_sums(*to_xyz);

    const auto w = place_on_locus(white);
    const auto p = place_on_locus(picked);
    if (!w || !p) return std::nullopt;

    const float tw = static_cast<float>(w->temperature);
    const float dw = static_cast<float>(w->offset);
    const float tp = static_cast<float>(p->temperature);
    const float dp = static_cast<float>(p->offset);
    const float new_temperature = tp - tw;
    // Tint runs the other way from temperature, white minus picked: offsets of 0.003 for white and
    // -0.007 for the colour give 9 + 21 = 30.
    const float new_tint = 3000.0f * dw - 3000.0f * dp;
    // Checked before clamping, because clamp would let a NaN through and turn an infinity into a
    // range limit.
    if (!std::isfinite(new_temperature) || !std::isfinite(new_tint)) return std::nullopt;
    return offsets{std::clamp(new_temperature, kTemperatureMin, kTemperatureMax),
                   std::clamp(new_tint, kTintMin, kTintMax)};
}

}  // namespace white_balance_picker
