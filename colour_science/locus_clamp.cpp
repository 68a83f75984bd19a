/*
 * Finds where the segment from one chromaticity to another meets the spectral locus. The search
 * walks the locus polyline, uses an orientation test to pick the first piece that the segment
 * touches, and only then solves for the point. That order matters, since the solver treats its
 * inputs as endless lines and would also return points beyond the segments' ends.
 */
#include "colour_science/locus_clamp.h"

#include "colour_science/colour_tables.h"

#include <algorithm>
#include <cstddef>

namespace colorscience {

namespace {

enum class orientation { collinear, clockwise, counterclockwise };

// Orientation of the ordered triple (p, q, r) from the sign of the cross product.
orientation orientation_of(math::vector2<float> p, math::vector2<float> q, math::vector2<float> r) {
    // For p (0, 0), q (1, 0), r (1, 1) this gives 0 * 0 - 1 * 1 = -1, a counterclockwise turn with
    // y pointing up.
    const float v = (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
    if (v == 0.0f) return orientation::collinear;
    return v > 0.0f ? orientation::clockwise : orientation::counterclockwise;
}

}  // namespace

bool within_bounds(math::vector2<float> p, math::vector2<float> q, math::vector2<float> r) {
    // Being in the box means being on the segment only when the three points are already known to
    // be collinear, as at the calls below.
    return std::min(p.x, r.x) <= q.x && q.x <= std::max(p.x, r.x) && std::min(p.y, r.y) <= q.y &&
           q.y <= std::max(p.y, r.y);
}

bool segments_intersect(math::vector2<float> p1, math::vector2<float> q1, math::vector2<float> p2,
                        math::vector2<float> q2) {
    const orientation o1 = orientation_of(p1, q1, p2);
    const orientation o2 = orientation_of(p1, q1, q2);
    const orientation o3 = orientation_of(p2, q2, p1);
    const orientation o4 = orientation_of(p2, q2, q1);
    // Each segment has its ends on different sides of the other's line. Collinear differs from
    // both turns, so an end that just touches usually passes here too.
    if (o1 != o2 && o3 != o4) return true;
    // The remaining tests settle segments on one line: (0,0)-(2,0) and (1,0)-(3,0) meet because
    // (1,0) lies in the first box, while (3,0)-(4,0) fails all four.
    if (o1 == orientation::collinear && within_bounds(p1, p2, q1)) return true;
    if (o2 == orientation::collinear && within_bounds(p1, q2, q1)) return true;
    if (o3 == orientation::collinear && within_bounds(p2, p1, q2)) return true;
    if (o4 == orientation::collinear && within_bounds(p2, q1, q2)) return true;
    return false;
}

std::optional<math::vector2<float>> segment_intersection_point(math::vector2<float> p1, math::vector2<float> q1,
                                                               math::vector2<float> p2, math::vector2<float> q2) {
    const float a1 = q1.y - p1.y;
    const float b1 = p1.x - q1.x;
    // Each line is written as a * x + b * y = c and the pair is solved by Cramer's rule. The
    // diagonals (0,0)-(2,2) and (0,2)-(2,0) give det -8 and the point (1, 1).
    const float c1 = a1 * p1.x + b1 * p1.y;
    const float a2 = q2.y - p2.y;
    const float b2 = p2.x - q2.x;
    const float c2 = a2 * p2.x + b2 * p2.y;
    const float det = a1 * b2 - a2 * b1;
    if (det == 0.0f) return std::nullopt;
    return math::vector2<float>{(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
}

std::optional<math::vector2<float>> clamp_to_spectral_locus(math::vector2<float> c, math::vector2<float> p) {
    // Starts at 1 because each step pairs a point with its predecessor: 69 points make 68
    // segments.
    for (std::size_t i = 1; i < spectral_locus.size(); ++i) {
        if (segments_intersect(c, p, spectral_locus[i - 1], spectral_locus[i]))
            return segment_intersection_point(c, p, spectral_locus[i - 1], spectral_locus[i]);
    }
    return std::nullopt;
}

}  // namespace colorscience
