#pragma once
// The splines the curve kernels evaluate, built from the points a dispatch receives with the
// system's own spline classes, so a kernel computes exactly what the CPU computes from the same
// points.

#include <memory>
#include <vector>

#include "kernels/curve_cache.h"
#include "maths/constrained_cubic_spline.h"
#include "maths/linear_spline.h"
#include "maths/vector2.h"

namespace hvk {

// A camera curve (code value to linear or back): a linear spline over its points, its input
// range the first and last x, evaluated without input mapping, as a camera pack holds it.
inline math::linear_spline_evaluator camera_curve(const std::vector<math::vector2<float>>& pts) {
    math::linear_spline<float> spline;
    spline.set_points(pts);
    if (!pts.empty()) spline.set_range(pts.front().x, pts.back().x);
    spline.set_normalized_input(false);
    return math::linear_spline_evaluator(spline);
}

// The same, shared with the other dispatches that bring the same points (see curve_cache).
inline std::shared_ptr<const math::linear_spline_evaluator> shared_camera_curve(
    const std::vector<math::vector2<float>>& pts) {
    // Enough for a frame's source and target curves both ways, and a few more. Never destroyed,
    // so that a dispatch still being prepared while the process exits finds a whole cache.
    static curve_cache<math::linear_spline_evaluator>& cache = *new curve_cache<math::linear_spline_evaluator>(8);
    return cache.get(pts, camera_curve);
}

// A curve tool's shape: the constrained cubic spline through the points, without input mapping.
inline math::constrained_cubic_evaluator tool_curve(const std::vector<math::vector2<float>>& pts) {
    std::vector<math::vector2<double>> wide(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) wide[i] = {pts[i].x, pts[i].y};
    math::constrained_cubic_spline<double> spline;
    spline.set_points(wide);
    spline.set_normalized_input(false);
    return math::constrained_cubic_evaluator(spline);
}

}  // namespace hvk
