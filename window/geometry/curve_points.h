#pragma once
// The control-point arithmetic of the two curve editors, without a toolkit: hit tests, the curve
// built from a point list, insertion of a point by a press, and where a dragged point lands.
//
// RGB curves (master, red, green, blue) live in the unit square, x the input level and y the
// output level; the neutral curve is (0, 0), (1, 1). HSL curves run over hue: x is the hue plus
// 0.1 (pure red at x = 0.1), y is stored as display height * 0.5 - 0.25 (0 neutral, range
// [-0.25, 0.25]), and the curve repeats with period 1 in x; the neutral curve is the empty list.
// Every list stays in ascending x and never holds more than ten points.

#include <cstddef>
#include <vector>

#include "maths/pchip_spline.h"
#include "maths/vector2.h"

// A control point of two doubles, as the curve parameters store it.
using CGPoint = math::vector2<double>;
// One curve's control points in ascending x.
using CurvePointList = std::vector<CGPoint>;

namespace curve_points {

inline constexpr std::size_t kMaxPoints = 10;  // the capacity of a SplineCurveInfo
inline constexpr double kHandleReach = 0.03;   // a press this close to a point grabs it
inline constexpr double kCurveReach = 0.02;    // a press this close to the curve hits it
inline constexpr float kMinSpacing = 0.02f;    // the least distance in x between neighbours

// What a double click did to a list.
enum class DoubleClickResult { nothing, removed, reset };

// The x of a dragged point kept kMinSpacing from its neighbours' x `lo` and `hi` (single
// precision): the midpoint when they are 2 * kMinSpacing or less apart, else x clamped between.
float spacedX(float lo, float hi, float x);
// spacedX with lo and hi taken from the neighbours of point i (-0.02 left of the first point,
// 1.02 right of the last).
float spacedXBetweenNeighbours(const CurvePointList& points, std::size_t i, float x);

// ---- RGB curve editor (curve units: the unit square) ----

// The first point within kHandleReach of p in both coordinates, in list order; -1 for none, for an
// empty list, and for p exactly (0, 0) (which stands for no position).
int rgbHandleHitTest(const CurvePointList& points, CGPoint p);

// The curve through a list of two or more points, with anchors at x = -0.1 and 1.1 on the lines
// through the two first and the two last points: a monotone cubic of 512 samples over (0, 1).
math::pchip_spline<double> rgbCurve(const CurvePointList& points);

// The point of the curve at p.x when it lies within kCurveReach of p.y (strictly), else (-1, -1);
// also (-1, -1) for p exactly (0, 0) and for a list of fewer than two points.
CGPoint rgbCurveHitTest(const CurvePointList& points, CGPoint p);

// Inserts the curve point c (from rgbCurveHitTest) before the first point right of it; answers its
// index, or -1 when the list holds no point or already ten, or when no point lies right of c.
int rgbInsertCurvePoint(CurvePointList& points, CGPoint c);

// Where point i goes when the pointer, less the grab offset, is at q: q clamped to the unit
// square; the first point stays on the left, bottom or top edge and the last on the right, bottom
// or top edge (each goes just inside the other end's point where the opposite side edge is
// nearest), then the x keeps kMinSpacing from the neighbours. i must be a valid index.
CGPoint rgbHandlePosition(const CurvePointList& points, std::size_t i, CGPoint q);

// A double click at p: a hit point of a list of three or more is removed; with no point hit and p
// inside the unit square the list becomes the neutral (0, 0), (1, 1); otherwise nothing changes.
DoubleClickResult rgbDoubleClick(CurvePointList& points, CGPoint p);

// The neutral RGB curve.
CurvePointList rgbNeutralCurve();

// ---- HSL curve editor (x, stored y; display y = (stored y + 0.25) * 2) ----

inline double displayY(double storedY) { return (storedY + 0.25) * 2.0; }
inline double storedY(double displayY) { return displayY * 0.5 - 0.25; }

// The points in single precision; with `duplicate` each point also one period to the left and to
// the right, plus anchors at (-3, 0) and (4, 0), all sorted by x.
std::vector<math::vector2<float>> hslControlPoints(const CurvePointList& points, bool duplicate);

// The periodic curve of a list: a monotone cubic of 500 samples over (0, 1) through the duplicated
// control points; it evaluates to (x, stored y). The empty list gives the flat neutral curve.
math::pchip_spline<float> hslCurve(const CurvePointList& points);

// The first point within kHandleReach of (x, display y) in both coordinates; -1 for none, for an
// empty list, and for exactly (0, 0).
int hslHandleHitTest(const CurvePointList& points, double x, double displayY);

// (x, display y) of the curve at x when within kCurveReach of the given display y, else (-1, -1).
CGPoint hslCurveHitTest(const CurvePointList& points, double x, double displayY);

// Appends p (x, stored y) and sorts by x; answers its index, or -1 when the list already holds ten
// points or another point's x lies within 0.001 of p.x.
int hslInsertGraphPoint(CurvePointList& points, CGPoint p);

// Inserts the curve point c (x, display y, from hslCurveHitTest) before the first point right of
// it, or at the end; answers its index, or -1 when the list already holds ten points.
int hslInsertCurvePoint(CurvePointList& points, CGPoint c);

// Where point i goes (x, stored y) for a pointer position less the grab offset (x, display y):
// x kept in [0.001, 0.999], display y in [0, 1], then x kept kMinSpacing from the neighbours.
CGPoint hslHandlePosition(const CurvePointList& points, std::size_t i, CGPoint target);

// Axis lock of a shift-drag. `direction`: 0 undecided, 1 vertical (x locked), 2 horizontal
// (y locked); a move of more than 0.05 across the locked axis switches the lock; an undecided drag
// takes the axis of its larger movement and moves freely this once. Answers the unclamped target
// (x, display y) for hslHandlePosition.
CGPoint hslAxisLockedTarget(CGPoint point, CGPoint target, int& direction);

// A double click at (x, display y): a hit point is removed; with none hit and the position inside
// the unit square the list is emptied; otherwise nothing changes.
DoubleClickResult hslDoubleClick(CurvePointList& points, CGPoint p);

}  // namespace curve_points
