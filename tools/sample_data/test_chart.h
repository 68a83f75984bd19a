#pragma once
// The test chart: a grey ramp, grey steps, colour patches and skin tones, made in scene-linear
// Rec.709 and encoded in a camera's colour space and log curve.
//
// Layout (1280 x 720, ground 18% grey):
//   rows  60..179  a smooth ramp from 8 stops below to 6 stops above 18% grey, left to right
//   rows 220..339  15 steps, one stop apart, 7 below to 7 above 18% grey (step 7 is 18%)
//   rows 380..499  18 colour patches: six hues (0, 60, ..., 300 degrees) at three saturations
//   rows 540..659  8 skin tones from dark to light
// Patch columns: each band is split evenly across x 40..1239.

#include <string>
#include <vector>

#include "tools/sample_data/colour_conversions.h"
#include "tools/sample_data/sample_profiles.h"

namespace sampledata {

inline constexpr int kChartWidth = 1280;
inline constexpr int kChartHeight = 720;
inline constexpr double kMiddleGrey = 0.18;

// The scene-linear Rec.709 value of the chart at pixel (x, y).
rgb chart_scene_linear(int x, int y);

// The chart as RGB floats (rows from the top) in `profile`'s colour space and curve.
std::vector<float> encode_chart(const SampleProfile& profile);

// Writes the encoded chart as a float EXR (through a temporary file renamed into place).
// Returns an empty string, or the error.
std::string write_chart_exr(const std::string& path, const SampleProfile& profile);

}  // namespace sampledata
