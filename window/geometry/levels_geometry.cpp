/*
 * Places the three levels handles on a strip, picks one from a mouse position and works out the
 * points after a drag step. hit_test and drag share the scale of grab_x, so a handle keeps pace
 * with the mouse, while pointer_polygon uses drawn_x. All functions are pure: drag returns a new
 * LevelsInfo.
 */
#include "window/geometry/levels_geometry.h"

#include <algorithm>
#include <cmath>

namespace levels_geometry {

double drawn_x(double value, double width) { return value * (width - 40.0) + 20.0; }

double grab_x(double value, double width) { return value * (width - 43.0) + 22.0; }

int hit_test(double x, const LevelsInfo& levels, double width) {
    const double db = std::fabs(x - grab_x(levels.b, width));
    const double dm = std::fabs(x - grab_x(levels.m, width));
    const double dw = std::fabs(x - grab_x(levels.w, width));
    if (dw < kHitDistance && dw < dm && dw < db) return white;
    if (dm < kHitDistance && dm < dw && dm < db) return mid;
    if (db < kHitDistance && db < dm && db < dw) return black;
    return none;
}

LevelsInfo drag(const LevelsInfo& levels, int which, double dx, double width) {
    const double d = dx / (width - 43.0);
    const double span = levels.w - levels.b;
    // The mid point's relative place between black and white, kept when either end moves. With
    // points 0, 0.5, 1, dragging black by 0.2 puts mid at 0.8 * 0.5 + 0.2 = 0.6. A span of zero
    // gives 0 instead of dividing by it.
    const double r = span > 0.0 ? (levels.m - levels.b) / span : 0.0;
    LevelsInfo out = levels;
    switch (which) {
        case black: {
            double b = levels.b + d;
            if (b >= levels.m) b = levels.m - kMinimumGap;
            b = std::clamp(b, 0.0, 1.0);
            out.b = b;
            out.m = (levels.w - b) * r + b;
            break;
        }
        case white: {
            double w = levels.w + d;
            if (levels.m >= w) w = levels.m + kMinimumGap;
            w = std::clamp(w, 0.0, 1.0);
            out.w = w;
            out.m = (w - levels.b) * r + levels.b;
            break;
        }
        case mid: {
            double m = levels.m + d;
            if (levels.w <= m) m = levels.w - kMinimumGap;
            // Tested after the white limit, so the black limit has the last word when the two ends
            // nearly meet.
            if (m <= levels.b) m = levels.b + kMinimumGap;
            out.m = std::clamp(m, 0.0, 1.0);
            break;
        }
        default: break;
    }
    return out;
}

std::array<vertex, 6> pointer_polygon(double value, double width) {
    const double x = drawn_x(value, width);
    return {{{x, 0.0}, {x + 6.5, 5.0}, {x + 6.5, 12.0}, {x - 6.5, 12.0}, {x - 6.5, 5.0}, {x, 0.0}}};
}

}  // namespace levels_geometry
