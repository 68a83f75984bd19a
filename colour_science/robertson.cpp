/*
 * Converts between a chromaticity and a reciprocal temperature with an offset, by blending two
 * neighbouring rows of robertson_table. uv_to_isotemperature chooses its rows by signed distance
 * to their lines, isotemperature_to_uv by mired, and both then blend locus points and line
 * directions in the same way. The mired from the first gives the second the same blend weight
 * back, apart from rounding, so a change to one blend must be mirrored in the other.
 */
#include "colour_science/robertson.h"

#include "colour_science/colour_tables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace colorscience {

namespace {

constexpr std::size_t last_row = robertson_table.size() - 1;

// Unit direction (t, 1) / sqrt(t^2 + 1) of a row's isotemperature line, as (a, b).
struct line_direction {
    // In (u, v) terms the line runs along (b, a), so a is the step in v and b the step in u.
    double a;
    double b;
};

double line_length(const robertson_row& row) { return std::sqrt(row.t * row.t + 1.0); }

line_direction direction_of(const robertson_row& row) {
    const double l = line_length(row);
    return {row.t / l, 1.0 / l};
}

}  // namespace

// For example, (0.3, 0.3) gives e = 3.0 and so (0.2, 0.3); cie1931_xy takes that back with g =
// 1.0.
math::vector2<double> cie1960_uv(math::vector2<float> xy) {
    const double x = xy.x;
    const double y = xy.y;
    const double e = 6.0 * y + (1.5 - x);
    return {2.0 * x / e, 3.0 * y / e};
}

math::vector2<float> cie1931_xy(math::vector2<double> uv) {
    const double g = (-4.0 * uv.y + uv.x) + 2.0;
    return {static_cast<float>(1.5 * uv.x / g), static_cast<float>(uv.y / g)};
}

isotemperature_point uv_to_isotemperature(math::vector2<double> uv) {
    const double u = uv.x;
    const double v = uv.y;

    // Walk the rows until the point is no longer on the blue side of a row's line.
    std::size_t k = 1;
    double d = 0.0;
    double d_previous = 0.0;
    bool stopped = false;
    for (; k <= last_row; ++k) {
        const robertson_row& row = robertson_table[k];
        const line_direction dir = direction_of(row);
        // Signed perpendicular distance from the row's line, positive on the blue side.
        d = (v - row.v) * dir.b - (u - row.u) * dir.a;
        if (d <= 0.0) {  // a NaN never stops the walk
            stopped = true;
            break;
        }
        d_previous = d;
    }
    if (!stopped) k = last_row;
    // Weight of the earlier row: distances 0.003 and then -0.001 give 0.001 / 0.004 = 0.25. At k =
    // 1 no earlier distance exists, so f stays 0 and row 1 counts alone.
    const double f = (stopped && k >= 2) ? -d / (d_previous - d) : 0.0;

    const robertson_row& lo = robertson_table[k - 1];
    const robertson_row& hi = robertson_table[k];
    const line_direction dir_lo = direction_of(lo);
    const double g = 1.0 - f;

    isotemperature_point p;
    p.mired = f * lo.mired + g * hi.mired;
    p.temperature = 1000000.0 / p.mired;
    const double u_locus = f * lo.u + g * hi.u;
    const double v_locus = f * lo.v + g * hi.v;
    const line_direction dir_hi = direction_of(hi);
    const double a = f * dir_lo.a + g * dir_hi.a;
    const double b = f * dir_lo.b + g * dir_hi.b;
    // Blending two different unit vectors shortens them, so the sum is rescaled before projecting
    // onto it.
    const double n = std::sqrt(a * a + b * b);
    p.offset = (b / n) * (u - u_locus) + (a / n) * (v - v_locus);
    return p;
}

math::vector2<double> isotemperature_to_uv(double mired, double offset) {
    // The first row whose mired is not less than the target, kept within rows 1..30.
    const auto it = std::lower_bound(robertson_table.begin(), robertson_table.end(), mired,
                                     [](const robertson_row& row, double m) { return row.mired < m; });
    const std::size_t j = std::clamp<std::size_t>(static_cast<std::size_t>(it - robertson_table.begin()), 1, last_row);

    const robertson_row& lo = robertson_table[j - 1];
    const robertson_row& hi = robertson_table[j];
    // Between rows at mired 100 and 125, a target of 110 gives w = 15 / 25 = 0.6.
    const double w = (hi.mired - mired) / (hi.mired - lo.mired);
    const double g = 1.0 - w;

    const double u_locus = w * lo.u + g * hi.u;
    const double v_locus = w * lo.v + g * hi.v;
    const double l_lo = line_length(lo);
    const double l_hi = line_length(hi);
    const double ey = w / l_lo + g / l_hi;
    const double ex = w * lo.t / l_lo + g * hi.t / l_hi;
    const double n = std::sqrt(ex * ex + ey * ey);
    return {(ey / n) * offset + u_locus, (ex / n) * offset + v_locus};
}

}  // namespace colorscience
