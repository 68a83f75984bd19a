#pragma once
// Keeping a chromaticity inside the spectral locus: plane geometry on CIE 1931 (x, y) points in
// single precision, and the search for where a segment first crosses the locus.

#include "maths/vector2.h"

#include <optional>

namespace colorscience {

// Whether q lies in the closed axis-aligned box spanned by p and r.
bool within_bounds(math::vector2<float> p, math::vector2<float> q, math::vector2<float> r);

// Whether the closed segments p1 q1 and p2 q2 meet, touching and collinear overlap included.
bool segments_intersect(math::vector2<float> p1, math::vector2<float> q1, math::vector2<float> p2,
                        math::vector2<float> q2);

// The intersection of the lines through p1 q1 and p2 q2; none when they are parallel.
std::optional<math::vector2<float>> segment_intersection_point(math::vector2<float> p1, math::vector2<float> q1,
                                                               math::vector2<float> p2, math::vector2<float> q2);

// Where the segment from c to p first crosses the spectral locus, segments tried in order of
// increasing wavelength; the first segment that meets it decides (none when its line is parallel
// to c p). The line of purples is not tested, so a point beyond it finds none.
std::optional<math::vector2<float>> clamp_to_spectral_locus(math::vector2<float> c, math::vector2<float> p);

}  // namespace colorscience
