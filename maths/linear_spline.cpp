#include "maths/linear_spline.h"

#include <algorithm>
#include <cmath>

#include "maths/spline_routines.h"

namespace math {

std::size_t linear_spline<float>::set_points(const std::vector<vector2<float>>& points) {
    abstract_spline<float>::set_points(points);
    xs_.resize(count_);
    ys_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) {
        xs_[i] = points_[i].x;
        ys_[i] = points_[i].y;
    }
    return count_;
}

vector2<float> linear_spline<float>::evaluate(float x) const {
    // The tables, not count_, say how many points there are: a moved-from spline keeps its points
    // and count but has empty tables, and must not read past them.
    const std::size_t n = xs_.size();
    if (n == 0) return {0.0f, 0.0f};
    if (normalized_input_) x = (range_b_ - range_a_) * x + range_a_;
    if (n == 1) return {static_cast<float>(xs_[0]), static_cast<float>(ys_[0])};
    const double t = x;
    double y = ys_[0];
    if (!(t < xs_[0])) {
        double slope = 0.0;
        spline_linear_val(static_cast<int>(n), xs_.data(), ys_.data(), t, &y, &slope);
    }
    return {x, static_cast<float>(y)};
}

linear_spline_evaluator::linear_spline_evaluator(const linear_spline<float>& spline)
    : xs_(spline.xs()),
      ys_(spline.ys()),
      slopes_(xs_.size(), 0.0),
      range_a_(spline.range().x),
      range_b_(spline.range().y),
      normalized_input_(spline.normalized_input()) {
    for (std::size_t r = 1; r < xs_.size(); ++r) {
        const std::size_t l = r - 1;
        if (xs_[r] != xs_[l]) slopes_[r] = (ys_[r] - ys_[l]) / (xs_[r] - xs_[l]);
        if (!(xs_[l] <= xs_[r])) ascending_ = false;
    }
    // A bucket index pays off over bisection from a few dozen points on.
    const std::size_t n = xs_.size();
    if (!ascending_ || n < 32 || !(xs_[n - 2] > xs_[1])) return;
    const std::size_t buckets = std::min<std::size_t>(4 * n, std::size_t(1) << 16);
    bucket_base_ = xs_[1];
    bucket_scale_ = static_cast<double>(buckets) / (xs_[n - 2] - xs_[1]);
    if (!std::isfinite(bucket_scale_)) return;
    bucket_start_.resize(buckets);
    for (std::size_t b = 0; b < buckets; ++b)
        bucket_start_[b] =
            b < 2 ? 1 : first_above(xs_.data(), n, bucket_base_ + static_cast<double>(b - 2) / bucket_scale_);
}

}  // namespace math
