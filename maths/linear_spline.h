#pragma once
// The piecewise-linear member of the spline family: a camera's code-value-to-linear and
// linear-to-code-value curves.
//
// Between the points the curve is linear; below the first point it holds the first y; beyond the
// last point it continues the last segment. The table arithmetic is in double precision on the
// points widened from float; the input mapping of a normalised spline is in single precision.

#include <cstddef>
#include <vector>

#include "maths/interval_search.h"
#include "maths/spline.h"
#include "maths/vector2.h"

namespace math {

template <typename T>
class linear_spline;

template <>
class linear_spline<float> final : public abstract_spline<float> {
public:
    linear_spline() = default;
    linear_spline(const linear_spline&) = default;
    linear_spline& operator=(const linear_spline&) = default;
    // Copies the points, count, range and flag; moves the double tables, leaving the source's empty.
    linear_spline(linear_spline&&) = default;
    linear_spline& operator=(linear_spline&&) = default;
    ~linear_spline() override = default;

    std::size_t set_points(const std::vector<vector2<float>>& points) override;

    // count 0 (or a spline whose tables were moved away): (0, 0). One point: that point,
    // whatever x is. Otherwise (x, y), x after the optional input mapping.
    vector2<float> evaluate(float x) const override;

    // The x and y of every control point, widened to double.
    const std::vector<double>& xs() const { return xs_; }
    const std::vector<double>& ys() const { return ys_; }

private:
    std::vector<double> xs_;
    std::vector<double> ys_;
};

// A linear spline prepared for evaluation at many inputs (a kernel's per-pixel loop): the segment
// slopes are computed once, the segment is found through a bucket index (long tables) or by
// bisection when the control x ascend, and
// nothing is allocated per call. Its results are bit-identical to linear_spline<float>::evaluate
// of the spline it was made from (as that spline was at the time).
class linear_spline_evaluator {
public:
    // Evaluates as an empty spline: (0, 0).
    linear_spline_evaluator() = default;
    explicit linear_spline_evaluator(const linear_spline<float>& spline);

    vector2<float> operator()(float x) const noexcept {
        const std::size_t n = xs_.size();
        if (n == 0) return {0.0f, 0.0f};
        if (normalized_input_) x = (range_b_ - range_a_) * x + range_a_;
        if (n == 1) return {static_cast<float>(xs_[0]), static_cast<float>(ys_[0])};
        const double t = x;
        if (t < xs_[0]) return {x, static_cast<float>(ys_[0])};
        const std::size_t r = segment_end(t);
        const std::size_t l = r - 1;
        const double y = xs_[r] == xs_[l] ? ys_[r] : (t - xs_[l]) * slopes_[r] + ys_[l];
        return {x, static_cast<float>(y)};
    }

    // The control x and y widened to double, and slopes()[r] the slope of segment (r - 1, r)
    // (entry 0 unused; 0 for a segment of zero width).
    const std::vector<double>& xs() const { return xs_; }
    const std::vector<double>& ys() const { return ys_; }
    const std::vector<double>& slopes() const { return slopes_; }

private:
    // Right-hand index of the segment: the first j in [1, n - 2] with t < xs[j], else n - 1.
    std::size_t segment_end(double t) const noexcept {
        const std::size_t n = xs_.size();
        if (ascending_ && !bucket_start_.empty()) {
            // Long tables: the bucket of t names a segment at or before t's (the buckets start
            // two buckets early, so rounding in the bucket's index never skips t's segment), and
            // the start two buckets further on one at or after it; a bisection between the two
            // finds it. (Tables whose x crowd into a few buckets, as the inverse of a log curve
            // does, would make a forward scan long.)
            if (!(t >= bucket_base_)) return t != t ? n - 1 : 1;
            const double f = (t - bucket_base_) * bucket_scale_;
            const std::size_t last = bucket_start_.size() - 1;
            const std::size_t b = f < static_cast<double>(last) ? static_cast<std::size_t>(f) : last;
            std::size_t lo = bucket_start_[b];
            std::size_t hi = b + 4 <= last ? bucket_start_[b + 4] : n - 1;
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (t < xs_[mid])
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        }
        if (ascending_) return first_above(xs_.data(), n, t);
        for (std::size_t j = 1; j + 1 < n; ++j)
            if (t < xs_[j]) return j;
        return n - 1;
    }

    std::vector<double> xs_;
    std::vector<double> ys_;
    std::vector<double> slopes_;
    // For long ascending tables, bucket_start_[b] is the segment end of the input at the start of
    // bucket b - 2 (1 for the first two buckets); buckets split [xs[1], xs[n - 2]] evenly.
    std::vector<std::size_t> bucket_start_;
    double bucket_base_ = 0.0;
    double bucket_scale_ = 0.0;
    float range_a_ = 0.0f;
    float range_b_ = 1.0f;
    bool normalized_input_ = true;
    bool ascending_ = true;
};

}  // namespace math
