#pragma once
// View LUTs: a camera's code values to a Rec.709 display encoding, as the 64^3 RGB float payload
// of a ".tin" file (red fastest).

#include <vector>

#include "tools/sample_data/sample_profiles.h"

namespace sampledata {

// Scene-linear Rec.709 to display-linear: unchanged up to 0.6, then a smooth roll-off towards
// 1.0 (continuous in value and slope), so a log camera's highlights are not cut off.
double display_rolloff(double linear);

// The payload for `profile`: decode with its curve, convert its colour space to Rec.709 (Bradford
// adaptation), roll off, encode with the Rec.709 curve.
std::vector<float> make_view_lut(const SampleProfile& profile);

}  // namespace sampledata
