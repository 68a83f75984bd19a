#pragma once
// The levels handles: where the black, mid and white handles are drawn and grabbed on a strip
// of width w, which handle a mouse-down picks, and how a drag moves the three points.
// Drawing places a value v at v (w - 40) + 20; grabbing and dragging use v (w - 43) + 22 and
// d / (w - 43), so the drawn and the grabbed positions differ by up to 3 points.

#include "state_record/grading_values.h"

#include <array>

namespace levels_geometry {

// Handle codes, as the selection stores them.
enum handle : int { none = -1, white = 0, mid = 1, black = 2 };

// How close to a handle's grab position a click must be.
inline constexpr double kHitDistance = 22.0;
// The smallest gap a drag keeps between the mid point and the black or white point.
inline constexpr double kMinimumGap = 0.01;

double drawn_x(double value, double width);
double grab_x(double value, double width);

// The handle hit at x: the nearest of white, mid and black when it is nearer than 22 points and
// strictly nearer than the other two; equal nearest distances hit nothing.
int hit_test(double x, const LevelsInfo& levels, double width);

// The points after a drag of one handle by dx points (the mouse's step since the last event).
LevelsInfo drag(const LevelsInfo& levels, int which, double dx, double width);

// The handle polygon for value v on a strip of width w (flipped, y down): the tip at the top.
struct vertex {
    double x, y;
};
std::array<vertex, 6> pointer_polygon(double value, double width);

}  // namespace levels_geometry
