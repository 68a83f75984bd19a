// The curve builders of the camera pack cache: a curve parameter's control points turned into
// the constrained cubic spline that the curve kernels evaluate.
//
// Both builders drop a point whose x repeats an earlier one (after sorting): the spline's slopes
// divide by the x distance between neighbours, so two equal x would make the whole curve NaN.
// The curve editors keep x distinct, so this only changes degenerate input; in particular a curve
// value that is absent arrives as ten points at (0, 0), which thus becomes the neutral curve
// (the identity for the RGB curves, flat 0 for the HSL curves) instead of NaN. Curve values come
// from project files, so a point with a coordinate that is not finite is dropped too: it would
// make the curve NaN and cannot be sorted.

#include <algorithm>
#include <cmath>
#include <vector>

#include "gpu/data_manager.h"

namespace DataManager {

namespace {

using Point = math::vector2<double>;

// Sorts by x (stable, so the first of equal x is kept) and drops repeated x.
void sortDistinct(std::vector<Point>& points) {
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    points.erase(std::unique(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x == b.x; }),
                 points.end());
}

bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// The single-precision ends of the RGB curves' input range, widened to double.
constexpr double kRGBLow = static_cast<double>(-0.1f);
constexpr double kRGBHigh = static_cast<double>(1.1f);

}  // namespace

void DataManager::GetRGBSplineFromSplineCurveInfo(const SplineCurveInfo* curve,
                                                  math::constrained_cubic_spline<double>* spline) {
    std::vector<Point> points;
    points.reserve(12);
    for (int i = 0; i < 10; ++i)
        if (curve->x[i] >= 0.0 && curve->y[i] >= 0.0 && finite(curve->x[i], curve->y[i]))
            points.push_back({curve->x[i], curve->y[i]});
    sortDistinct(points);
    if (points.size() < 2) points = {{0.0, 0.0}, {1.0, 1.0}};

    const Point first = points[0], second = points[1];
    const Point before = points[points.size() - 2], last = points.back();
    const double low = (second.y - first.y) / (second.x - first.x) * (kRGBLow - first.x) + first.y;
    const double high = (last.y - before.y) / (last.x - before.x) * (kRGBHigh - before.x) + before.y;
    points.insert(points.begin(), Point{kRGBLow, low});
    points.push_back(Point{kRGBHigh, high});

    spline->set_points(points);
    spline->set_range(kRGBLow, kRGBHigh);
}

void DataManager::GetHSLSplineFromSplineCurveInfo(const SplineCurveInfo* curve,
                                                  math::constrained_cubic_spline<double>* spline) {
    std::vector<Point> points;
    points.reserve(32);
    for (int i = 0; i < 10; ++i) {
        if ((curve->x[i] == -1.0 && curve->y[i] == -1.0) || !finite(curve->x[i], curve->y[i])) continue;
        double a = curve->x[i] - 0.1;
        if (a < 0.0) a += 1.0;
        points.push_back({a - 1.0, curve->y[i]});
        points.push_back({a, curve->y[i]});
        points.push_back({a + 1.0, curve->y[i]});
    }
    points.push_back({-1.1, 0.0});
    points.push_back({2.2, 0.0});
    sortDistinct(points);
    spline->set_points(points);
}

}  // namespace DataManager
