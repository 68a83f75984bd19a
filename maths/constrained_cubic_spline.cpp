#include "maths/constrained_cubic_spline.h"

namespace math {

std::size_t constrained_cubic_spline<double>::find_interval(double x) const {
    const std::size_t n = points_.size();
    if (x >= points_[n - 1].x) return n - 1;
    if (points_[0].x >= x) return 1;
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (x < static_cast<double>(static_cast<float>(points_[mid].x)))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

double constrained_cubic_spline<double>::slope(std::size_t j) const {
    const std::vector<vector2<double>>& p = points_;
    const std::size_t n = p.size();
    if (n < 2) return 0.0;
    if (n == 2) {
        // Each end formula refers to the other end's slope; their common solution is the secant,
        // which keeps a two-point curve a straight line.
        return (p[1].y - p[0].y) / (p[1].x - p[0].x);
    }
    if (j == 0) return 3.0 * (p[1].y - p[0].y) / (2.0 * (p[1].x - p[0].x)) - slope(1) / 2.0;
    if (j == n - 1) return 3.0 * (p[n - 1].y - p[n - 2].y) / (2.0 * (p[n - 1].x - p[n - 2].x)) - slope(n - 2) / 2.0;

    const double left = (p[j].y - p[j - 1].y) / (p[j].x - p[j - 1].x);
    const double right = (p[j + 1].y - p[j].y) / (p[j + 1].x - p[j].x);
    if (left == 0.0 || right == 0.0 || (left < 0.0) != (right < 0.0)) return 0.0;
    return 2.0 / (1.0 / right + 1.0 / left);
}

cubic_coefficients constrained_cubic_spline<double>::interval_coefficients(std::size_t i) const {
    const double x0 = points_[i - 1].x;
    const double x1 = points_[i].x;
    const double y0 = points_[i - 1].y;
    const double s0 = slope(i - 1);
    const double s1 = slope(i);
    const double dx = x1 - x0;
    const double dy = points_[i].y - y0;

    // Single precision, as the curve kernels compute them.
    const float dx_f = static_cast<float>(dx);
    const float dx2 = dx_f * dx_f;
    const float x0_f = static_cast<float>(x0);
    const float x1_f = static_cast<float>(x1);
    const float x0_sq = x0_f * x0_f;
    const float x1_sq = x1_f * x1_f;
    const float x0_cu = x0_sq * x0_f;
    const float x1_cu = x1_sq * x1_f;
    const float squares_diff = x1_sq - x0_sq;
    const float cubes_diff = x1_cu - x0_cu;

    // Second derivatives at the two ends of the interval.
    const double f2_left = 6.0 * dy / dx2 - 2.0 * (2.0 * s0 + s1) / dx;
    const double f2_right = 2.0 * (2.0 * s1 + s0) / dx - 6.0 * dy / dx2;

    cubic_coefficients k;
    k.d = (f2_right - f2_left) / (6.0 * dx);
    k.c = (x1 * f2_left - x0 * f2_right) / (2.0 * dx);
    k.b = (dy - k.c * squares_diff - k.d * cubes_diff) / dx;
    k.a = y0 - k.b * x0 - k.c * x0_sq - k.d * x0_cu;
    return k;
}

vector2<double> constrained_cubic_spline<double>::evaluate(float x_in) const {
    // The points themselves, not count_, say how many there are.
    const std::size_t n = points_.size();
    if (n == 0) return {0.0, 0.0};
    double x = x_in;
    if (normalized_input_) x = (range_b_ - range_a_) * x + range_a_;
    if (n == 1 || x <= points_[0].x) return {x, points_[0].y};
    if (x >= points_[n - 1].x) return {x, points_[n - 1].y};
    return {x, interval_coefficients(find_interval(x))(x)};
}

constrained_cubic_evaluator::constrained_cubic_evaluator(const constrained_cubic_spline<double>& spline)
    : range_a_(spline.range().x), range_b_(spline.range().y), normalized_input_(spline.normalized_input()) {
    const std::vector<vector2<double>>& p = spline.points();
    const std::size_t n = p.size();
    xs_.reserve(n);
    xs_single_.reserve(n);
    for (const vector2<double>& point : p) {
        xs_.push_back(point.x);
        xs_single_.push_back(static_cast<float>(point.x));
        if (xs_single_.size() > 1 && !(xs_single_[xs_single_.size() - 2] <= xs_single_.back())) ascending_ = false;
    }
    if (n == 0) return;
    first_y_ = p[0].y;
    last_y_ = p[n - 1].y;
    coefficients_.reserve(n - 1);
    for (std::size_t i = 1; i < n; ++i) coefficients_.push_back(spline.interval_coefficients(i));
}

}  // namespace math
