#pragma once
// Fits a camera's reverse LUT to the colours the other cameras' forward LUTs send it.
//
// The render composes a camera match by looking the target's reverse LUT up (tetrahedrally) at
// the source's forward LUT values, one per lattice point of the source's cube. So the composed
// cube is right exactly where the reverse LUT, interpolated at those interchange values, gives
// the target's code values of the same colours. Sampling the reverse LUT at its own lattice
// points leaves it a curve's chord away from that between them; instead its lattice values are
// fitted by weighted least squares to every source lattice point that lands in the interchange
// cube, with the render's very interpolation weights, so that the lookup follows the curve. The
// grey diagonal is fitted first, on its own, to dense greys of every source camera as the composed
// cube blends them, and held while the rest is fitted: greys must come out within half a code
// value, and the colours around them must not bend them.

#include <vector>

#include "camera_profiles/camera_pack.h"
#include "tools/sample_data/colour_conversions.h"

namespace sampledata {

// One source camera as the fit sees it: for every lattice point of its 64-point cube (red
// fastest), the interchange value its forward LUT stores, its linear light on the interchange
// primaries and the weight of the point in the fit.
// Made from the camera's curve and colour space.
struct FitSource {
    std::vector<float> interchange;  // 3 per lattice point, as stored in the forward LUT
    std::vector<float> linear;       // 3 per lattice point
    std::vector<float> weight;       // 1 per lattice point
    std::vector<float> grey;         // linear light of greys from code 0 to 1 in kGreySteps steps
};

FitSource fit_source(const CameraColour& camera);

// The camera's forward LUT: its code values to interchange values, RGBA with alpha 1, red fastest.
camerapack::lut forward_lut(const FitSource& source);

// The reverse LUT of `target` (RGBA, alpha 1, red fastest) fitted to the lattice points of
// `sources`.
std::vector<float> fit_reverse_lut(const CameraColour& target, const std::vector<const FitSource*>& sources);

}  // namespace sampledata
