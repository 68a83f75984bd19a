#pragma once
// How closely the camera match of two sample packs follows the colour-space conversion of the
// same two cameras, and how closely any 64-point camera-match cube can follow it (the floor: the
// conversion itself sampled at the cube's lattice points). The cube is composed and looked up as
// the render does it: the target's reverse LUT looked up at the source's forward LUT values, and
// the frame looked up in the composed cube, both with tetrahedral interpolation.

#include <cstdint>
#include <vector>

#include "camera_profiles/camera_pack.h"
#include "tools/sample_data/colour_conversions.h"
#include "tools/sample_data/sample_profiles.h"

namespace sampledata {

// A 64-point cube of RGB values, red index fastest, held as the render holds its cubes: four
// floats an entry, the fourth 1.
using RgbCube = std::vector<float>;

// The render's tetrahedral lookup of `code` (clamped to the cube's domain).
rgb cube_lookup(const RgbCube& cube, std::size_t size, const rgb& code);

// The camera-match cube of two packs, composed as the render composes it.
RgbCube compose_camera_match(const camerapack::pack& source, const camerapack::pack& target);

// The colour-space conversion of code values from one camera to another, with the target's
// curve clamped at its black as the conversion path does.
class Conversion {
public:
    Conversion(const SampleProfile& source, const SampleProfile& target);
    rgb operator()(const rgb& code) const;
    rgb unclamped(const rgb& code) const;  // the target's curve as it stands, also below its black
    const CameraColour& source() const { return source_; }
    const CameraColour& target() const { return target_; }

private:
    CameraColour source_;
    CameraColour target_;
    math::matrix4<double> matrix_;
};

// The conversion at every lattice point of the source's 64-point cube.
RgbCube floor_cube(const Conversion& conversion);

// Source code values of plausible scene colours: chromaticities inside Rec.2020, luminance from
// 1/64 to 8 times mid grey; `count` drawn with `seed`, kept where the codes of both cameras lie
// in 0..1 (the target's unclamped).
std::vector<rgb> plausible_codes(const Conversion& conversion, int count, std::uint32_t seed);

// Random source code values over the whole cube whose ACES 2065-1 values are not negative and
// whose target codes lie in 0..1; `count` drawn with `seed`.
std::vector<rgb> saturated_codes(const Conversion& conversion, int count, std::uint32_t seed);

// Source greys from code 0 to 1, one per 10-bit code value (counted where the target's codes,
// unclamped, lie in 0..1).
std::vector<rgb> grey_codes();

// The largest channel difference of two colours, in 10-bit code values.
double code_difference(const rgb& a, const rgb& b);

// Median, 99th percentile and maximum of errors in 10-bit code values.
struct ErrorFigures {
    double median = 0, p99 = 0, max = 0;
    std::size_t count = 0;
};
ErrorFigures figures(std::vector<double> errors);

// Both colour sets of one pair through the camera match and through the floor.
struct PairAccuracy {
    int source = 0, target = 0;
    ErrorFigures plausible_match, plausible_floor;
    ErrorFigures saturated_match, saturated_floor;  // where the floor is within 1/1023
    double grey_match = 0, grey_floor = 0;
};
PairAccuracy measure_pair(const SampleProfile& source, const SampleProfile& target, const camerapack::pack& source_pack,
                          const camerapack::pack& target_pack, int count, std::uint32_t seed);

}  // namespace sampledata
