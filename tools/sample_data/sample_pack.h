#pragma once
// A camera profile pack computed from the profile's curve and colour space.

#include <vector>

#include "camera_profiles/camera_pack.h"
#include "tools/sample_data/sample_profiles.h"

namespace sampledata {

inline constexpr unsigned kSamplePackVersion = 0x88001;  // the checksum covers every codec field
inline constexpr unsigned kSampleLutSize = 64;
inline constexpr int kCurvePoints = 1024;  // one point per 10-bit code value

// The pack of `profile`:
//  - cv_to_lin: the decoder sampled at every 10-bit code value (k / 1023, full range);
//    lin_to_cv: the same points with x and y swapped, so the two curves invert each other;
//  - gamma and gamut keys, the colour space's normalised primary matrix and its inverse;
//  - code-value range full (the curves' domain), clipping (0, 1);
//  - the interchange space (ACEScct, ACES AP1 and its matrices) in the target fields;
//  - the codec's colour description: Rec.709 colour space and transfer, full range (the host
//    hands log footage through untouched);
//  - the 64-point forward LUT (camera code values to interchange values) and reverse LUT
//    (interchange values to camera code values), RGBA with alpha 1, red fastest; the cubes'
//    domain spans linear kInterchangeLow to kInterchangeHigh, encoded (colour_conversions.h).
camerapack::pack make_sample_pack(const SampleProfile& profile);

// The packs of every sample profile, in sample_profiles() order.
std::vector<camerapack::pack> make_sample_packs();

}  // namespace sampledata
