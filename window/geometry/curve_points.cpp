/*
 * Answers presses, drags and double clicks on a curve by testing and editing a control-point list
 * that the caller owns; nothing is remembered between calls. A curve hit test builds the spline
 * afresh from the list, and the point it answers is what the matching insert function takes. The
 * handle-position functions only compute where a dragged point may go and leave storing it to the
 * caller. Insertion and spacing both look at list neighbours, so they rely on ascending x. The HSL
 * half takes positions in display y and converts at its edges, because its lists and its spline
 * hold stored y.
 */
#include "window/geometry/curve_points.h"

#include <algorithm>
#include <cmath>

namespace curve_points {

namespace {

constexpr std::uint32_t kRgbSamples = 512;
constexpr std::uint32_t kHslSamples = 500;

bool byX(const CGPoint& a, const CGPoint& b) { return a.x < b.x; }

// The y at x on the straight line through a and b; level with a when both share one x, so a
// doubled point cannot give the curve an infinite anchor.
double lineThrough(CGPoint a, CGPoint b, double x) {
    const double dx = b.x - a.x;
    if (dx == 0.0) return a.y;
    return a.y + (b.y - a.y) / dx * (x - a.x);
}

}  // namespace

float spacedX(float lo, float hi, float x) {
    // The midpoint case also keeps the clamp below valid, since its lower bound would pass its
    // upper one in a narrower gap. Between 0.50 and 0.53 each x gives 0.515; between 0.2 and 0.6
    // an x of 0.7 gives 0.58.
    if (hi - lo <= 2.0f * kMinSpacing) return lo + (hi - lo) / 2.0f;
    return std::clamp(x, lo + kMinSpacing, hi - kMinSpacing);
}

float spacedXBetweenNeighbours(const CurvePointList& points, std::size_t i, float x) {
    const float lo = i == 0 ? -kMinSpacing : static_cast<float>(points[i - 1].x);
    const float hi = i + 1 >= points.size() ? 1.0f + kMinSpacing : static_cast<float>(points[i + 1].x);
    return spacedX(lo, hi, x);
}

// ---- RGB ----

int rgbHandleHitTest(const CurvePointList& points, CGPoint p) {
    if (points.empty() || (p.x == 0.0 && p.y == 0.0)) return -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::fabs(p.x - points[i].x) <= kHandleReach && std::fabs(p.y - points[i].y) <= kHandleReach)
            return static_cast<int>(i);
    }
    return -1;
}

math::pchip_spline<double> rgbCurve(const CurvePointList& points) {
    const double left = static_cast<double>(-0.1f);
    const double right = static_cast<double>(1.1f);
    std::vector<math::vector2<double>> control;
    control.reserve(points.size() + 2);
    const std::size_t n = points.size();
    // Reads two points from each end, so the list must hold at least two. The anchors continue the
    // end segments beyond the drawn range: (0.2, 0.3) and (0.4, 0.5) have slope 1 and put the left
    // anchor at about (-0.1, 0).
    control.push_back({left, lineThrough(points[0], points[1], left)});
    control.insert(control.end(), points.begin(), points.end());
    control.push_back({right, lineThrough(points[n - 2], points[n - 1], right)});

    math::pchip_spline<double> curve(kRgbSamples);
    curve.set_range(0.0, 1.0);
    curve.set_normalized_input(false);
    curve.set_points(control);
    return curve;
}

CGPoint rgbCurveHitTest(const CurvePointList& points, CGPoint p) {
    const CGPoint none{-1.0, -1.0};
    if ((p.x == 0.0 && p.y == 0.0) || points.size() < 2) return none;
    const math::vector2<double> on = rgbCurve(points).evaluate(static_cast<float>(p.x));
    // Only the vertical distance counts, so on a steep stretch a press slightly to the side of the
    // curve can miss.
    if (std::fabs(on.y - p.y) < kCurveReach) return on;
    return none;
}

int rgbInsertCurvePoint(CurvePointList& points, CGPoint c) {
    if (points.empty() || points.size() >= kMaxPoints) return -1;
    const auto right = std::find_if(points.begin(), points.end(), [&](const CGPoint& q) { return q.x > c.x; });
    if (right == points.end()) return -1;  // nothing is appended after the last point
    // The index is taken before the insertion, which may reallocate the list and invalidate the
    // iterator.
    const auto index = right - points.begin();
    points.insert(right, c);
    return static_cast<int>(index);
}

CGPoint rgbHandlePosition(const CurvePointList& points, std::size_t i, CGPoint q) {
    q.x = std::clamp(q.x, 0.0, 1.0);
    q.y = std::clamp(q.y, 0.0, 1.0);
    const std::size_t last = points.size() - 1;
    const double firstX = points.front().x;
    const double lastX = points.back().x;

    if (i == 0) {
        // The first point keeps to the left, bottom or top edge, whichever is nearest; where the
        // right edge is nearest it goes just left of the last point.
        if (q.x < 0.5 && q.y < 0.5)
            q = q.y > q.x ? CGPoint{0.0, q.y} : CGPoint{q.x, 0.0};
        else if (q.x < 0.5)
            q = 1.0 - q.y > q.x ? CGPoint{0.0, q.y} : CGPoint{q.x, 1.0};
        else if (q.y < 0.5)
            q = 1.0 - q.x > q.y ? CGPoint{q.x, 0.0} : CGPoint{lastX - 0.02, 0.0};
        else
            q = 1.0 - q.y <= 1.0 - q.x ? CGPoint{q.x, 1.0} : CGPoint{lastX - 0.02, 1.0};
    }
    if (i == last) {
        // Likewise on the right, bottom and top edges, just right of the first point where the
        // left edge is nearest.
        if (q.x < 0.5 && q.y < 0.5)
            q = q.y <= q.x ? CGPoint{q.x, 0.0} : CGPoint{firstX + 0.02, 0.0};
        else if (q.x < 0.5)
            q = 1.0 - q.y <= q.x ? CGPoint{q.x, 1.0} : CGPoint{firstX + 0.02, 1.0};
        else if (q.y < 0.5)
            q = 1.0 - q.x > q.y ? CGPoint{q.x, 0.0} : CGPoint{1.0, q.y};
        else
            q = 1.0 - q.x < 1.0 - q.y ? CGPoint{1.0, q.y} : CGPoint{q.x, 1.0};
    }
    // The edge rules above look only at the far end's point, so a nearer neighbour can still pull
    // x back: a first point dragged to (0.9, 0.3) with the last at x = 1 becomes (0.98, 0), then
    // (0.48, 0) if the second point is at 0.5. The y is left as it is.
    q.x = spacedXBetweenNeighbours(points, i, static_cast<float>(q.x));
    return q;
}

DoubleClickResult rgbDoubleClick(CurvePointList& points, CGPoint p) {
    const int h = rgbHandleHitTest(points, p);
    if (h >= 0) {
        // A hit on one of the last two points ends here and does not fall through to the reset, so
        // the list keeps the two points that rgbCurve needs.
        if (points.size() < 3) return DoubleClickResult::nothing;
        points.erase(points.begin() + h);
        return DoubleClickResult::removed;
    }
    if (p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0) {
        points = rgbNeutralCurve();
        return DoubleClickResult::reset;
    }
    return DoubleClickResult::nothing;
}

CurvePointList rgbNeutralCurve() { return {{0.0, 0.0}, {1.0, 1.0}}; }

// ---- HSL ----

std::vector<math::vector2<float>> hslControlPoints(const CurvePointList& points, bool duplicate) {
    std::vector<math::vector2<float>> control;
    control.reserve(points.size() * 3 + 2);
    for (const CGPoint& p : points) {
        const float x = static_cast<float>(p.x);
        const float y = static_cast<float>(p.y);
        if (duplicate) {
            // The copies carry the shape across the seam: a point at 0.9 also appears at -0.1 and
            // 1.9, so the curve just right of 0 bends towards it. They are pushed out of order,
            // hence the sort below.
            control.push_back({x - 1.0f, y});
            control.push_back({x + 1.0f, y});
        }
        control.push_back({x, y});
    }
    if (duplicate) {
        // With an empty list these two anchors are the whole input and give the flat line at
        // stored y 0. Otherwise they lie beyond the copies, which span -1 to 2 for points in the
        // unit range.
        control.push_back({-3.0f, 0.0f});
        control.push_back({4.0f, 0.0f});
    }
    if (control.size() > 1)
        std::stable_sort(control.begin(), control.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    return control;
}

math::pchip_spline<float> hslCurve(const CurvePointList& points) {
    math::pchip_spline<float> curve(kHslSamples);
    curve.set_range(0.0f, 1.0f);
    curve.set_normalized_input(false);
    curve.set_points(hslControlPoints(points, true));
    return curve;
}

int hslHandleHitTest(const CurvePointList& points, double x, double dy) {
    if (points.empty() || (x == 0.0 && dy == 0.0)) return -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The reach is measured in display units, so 0.03 here is 0.015 in stored y.
        if (std::fabs(x - points[i].x) <= kHandleReach && std::fabs(dy - displayY(points[i].y)) <= kHandleReach)
            return static_cast<int>(i);
    }
    return -1;
}

CGPoint hslCurveHitTest(const CurvePointList& points, double x, double dy) {
    const math::vector2<float> on = hslCurve(points).evaluate(static_cast<float>(x));
    const double onDisplay = displayY(on.y);
    // An empty list can be hit too: its curve lies at display y 0.5, so a press at 0.51 answers
    // 0.5. The answer stays in display y, as hslInsertCurvePoint expects.
    if (std::fabs(onDisplay - dy) < kCurveReach) return {static_cast<double>(on.x), onDisplay};
    return {-1.0, -1.0};
}

int hslInsertGraphPoint(CurvePointList& points, CGPoint p) {
    const auto near = [&](const CGPoint& q) { return std::fabs(q.x - p.x) < 0.001; };
    if (points.size() >= kMaxPoints || std::any_of(points.begin(), points.end(), near)) return -1;
    points.push_back(p);
    std::stable_sort(points.begin(), points.end(), byX);
    // Sorting may have moved the new point; the same test finds it again because no other point
    // was that close in x.
    return static_cast<int>(std::find_if(points.begin(), points.end(), near) - points.begin());
}

int hslInsertCurvePoint(CurvePointList& points, CGPoint c) {
    if (points.size() >= kMaxPoints) return -1;
    const auto right = std::find_if(points.begin(), points.end(), [&](const CGPoint& q) { return q.x > c.x; });
    const auto index = right - points.begin();
    // Inserting at the end is allowed here, unlike in the RGB list, so this also places the first
    // point of an empty list.
    points.insert(right, CGPoint{c.x, storedY(c.y)});
    return static_cast<int>(index);
}

CGPoint hslHandlePosition(const CurvePointList& points, std::size_t i, CGPoint target) {
    double x = target.x;
    // With period 1, x = 0 and x = 1 are the same place, so a point on one end would coincide with
    // the copy of a point on the other.
    if (x >= 1.0) x = 0.999;
    if (x <= 0.0) x = 0.001;
    const double y = std::clamp(target.y, 0.0, 1.0);
    return {spacedXBetweenNeighbours(points, i, static_cast<float>(x)), storedY(y)};
}

CGPoint hslAxisLockedTarget(CGPoint point, CGPoint target, int& direction) {
    const double px = point.x;
    const double pdy = displayY(point.y);
    const float dv = std::fabs(static_cast<float>(pdy) - static_cast<float>(target.y));
    const float dh = std::fabs(static_cast<float>(px) - static_cast<float>(target.x));
    constexpr float kBreakaway = 0.05f;
    if (direction == 2) {
        // For a point at x 0.4 and display y 0.5 locked horizontally, a target of (0.45, 0.56) is
        // 0.06 away vertically: the lock turns vertical and the answer is (0.4, 0.56).
        if (dv > kBreakaway) {
            direction = 1;
            return {px, target.y};
        }
        return {target.x, pdy};
    }
    if (direction == 1) {
        if (dh > kBreakaway) {
            direction = 2;
            return {target.x, pdy};
        }
        return {px, target.y};
    }
    // Equal movements leave the direction undecided, so the next call chooses again.
    if (dv > dh)
        direction = 1;
    else if (dv < dh)
        direction = 2;
    return target;
}

DoubleClickResult hslDoubleClick(CurvePointList& points, CGPoint p) {
    const int h = hslHandleHitTest(points, p.x, p.y);
    if (h >= 0) {
        // No minimum size is needed as in the RGB case, since an empty list is itself the neutral
        // curve.
        points.erase(points.begin() + h);
        return DoubleClickResult::removed;
    }
    if (p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0) {
        points.clear();
        return DoubleClickResult::reset;
    }
    return DoubleClickResult::nothing;
}

}  // namespace curve_points
