#pragma once
// Pieces of test camera packs: a 64-point cube from a function of the lattice point, and a
// pack curve from its points (input range from the first to the last point, no input mapping,
// as the pack reader builds them).

#include <cstddef>
#include <vector>

#include "camera_profiles/camera_pack.h"
#include "maths/linear_spline.h"
#include "maths/vector2.h"
#include "maths/vector3.h"

namespace hvtest {

// A 64-point RGBA cube with red fastest, each lattice point (r, g, b in 0..1) through f; alpha 1.
template <class F>
camerapack::lut CubeOf(F f) {
    camerapack::lut lut;
    lut.n = 4;
    lut.size = 64;
    lut.data.resize(4u * 64 * 64 * 64);
    std::size_t i = 0;
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r, i += 4) {
                const math::vector3<float> v = f(math::vector3<float>{r / 63.0f, g / 63.0f, b / 63.0f});
                lut.data[i] = v.x, lut.data[i + 1] = v.y, lut.data[i + 2] = v.z, lut.data[i + 3] = 1.0f;
            }
    return lut;
}

inline math::linear_spline<float> CurveOf(const std::vector<math::vector2<float>>& points) {
    math::linear_spline<float> curve;
    curve.set_range(points.front().x, points.back().x);
    curve.set_points(points);
    curve.set_normalized_input(false);
    return curve;
}

}  // namespace hvtest
