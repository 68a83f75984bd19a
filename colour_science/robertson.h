#pragma once
// Correlated colour temperature by Robertson's method: the walk from a CIE 1960 (u, v) point to
// its temperature and its offset along the isotemperature line, and the way back. The
// white-balance model and the white-balance picker both solve through these, so a picked colour
// and a white-balance matrix agree on what a temperature and a tint mean.

#include "maths/vector2.h"

namespace colorscience {

// Where a (u, v) point sits relative to the Planckian locus.
struct isotemperature_point {
    double mired;        // reciprocal correlated colour temperature, 1,000,000 / K
    double temperature;  // 1,000,000 / mired, in kelvin
    double offset;       // signed distance along the isotemperature line from the locus,
                         // positive towards increasing u: direction (1, t) / sqrt(1 + t^2)
};

// One unit of tint moves a white by -1/3000 along its isotemperature line.
inline constexpr double offset_per_tint_unit = -1.0 / 3000.0;
inline constexpr float tint_units_per_offset = -3000.0f;

// CIE 1960 (u, v) of a CIE 1931 chromaticity, in double precision: e = 6y + (1.5 - x),
// u = 2x / e, v = 3y / e.
math::vector2<double> cie1960_uv(math::vector2<float> xy);

// CIE 1931 (x, y) of a CIE 1960 point, rounded to float: g = (-4v + u) + 2, (1.5u / g, v / g).
math::vector2<float> cie1931_xy(math::vector2<double> uv);

// The isotemperature walk over robertson_table: finds the two rows whose isotemperature lines
// enclose the point and interpolates between them. A point bluer than row r1's line gets
// mired 10 (100,000 K), one redder than row r30's line mired 600. A NaN coordinate walks off the
// end and gives mired 600 with a NaN offset.
isotemperature_point uv_to_isotemperature(math::vector2<double> uv);

// The way back: the (u, v) point at a reciprocal temperature, moved by offset along the
// interpolated isotemperature line. Mired values outside 0..600 extrapolate the end rows
// linearly; nothing is clamped.
math::vector2<double> isotemperature_to_uv(double mired, double offset);

}  // namespace colorscience
