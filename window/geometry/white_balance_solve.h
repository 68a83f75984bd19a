#pragma once
// The white-balance picker's solve: the temperature and tint offsets that make a picked colour
// neutral. The picked colour (linear RGB of a colour space) is taken to XYZ, the white balance
// now in force is taken out of it, and the picked colour's and the colour space's whites are
// placed on the Planckian locus with the same isotemperature walk the white-balance model uses;
// the offsets are the differences. The model then moves its white exactly onto the picked
// colour's chromaticity, so the matrix maps the picked colour onto the colour space's white.

#include "colour_science/enumerations.h"
#include "maths/vector3.h"

#include <optional>

namespace white_balance_picker {

// The ranges of the temperature and tint parameters.
inline constexpr float kTemperatureMin = -4000.0f;
inline constexpr float kTemperatureMax = 4000.0f;
inline constexpr float kTintMin = -100.0f;
inline constexpr float kTintMax = 100.0f;

// The rec.709 and rec.2020 keys used when the output transform is on.
inline constexpr colorscience::gamut::type kRec709Gamut = 12;
inline constexpr colorscience::gamut::type kRec2020Gamut = 15;

struct offsets {
    float temperature;
    float tint;
};

// The colour space the picked colour is read in: the camera pack's, or with the output
// transform on, Rec.2020 for the project colour spaces 1 to 3 and Rec.709 otherwise.
colorscience::gamut::type picker_gamut(colorscience::gamut::type pack_gamut, bool output_transform,
                                       int output_transform_index);

// The offsets that neutralise linear_rgb in the colour space of key, given the temperature and
// tint now in force, each clamped to its parameter's range. Nothing when the tables have no
// colour space for the key, or when the colour has no chromaticity (X + Y + Z = 0, or a value
// that is not a finite number).
std::optional<offsets> solve_temperature_tint(colorscience::gamut::type key, float temperature, float tint,
                                              math::vector3<float> linear_rgb);

}  // namespace white_balance_picker
