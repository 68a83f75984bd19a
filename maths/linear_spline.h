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
#include "maths/segment_index.h"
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
    // The same, taking the points over instead of copying them.
    std::size_t set_points(std::vector<vector2<float>>&& points);

    // count 0 (or a spline whose tables were moved away): (0, 0). One point: that point,
    // whatever x is. Otherwise (x, y), x after the optional input mapping.
    vector2<float> evaluate(float x) const override;

    // Exchanges the whole curves (points, count, range, flag and tables) without copying any table.
    void swap(linear_spline& other) noexcept;

    // The x and y of every control point, widened to double.
    const std::vector<double>& xs() const { return xs_; }
    const std::vector<double>& ys() const { return ys_; }

private:
    // Widens the points into the double tables.
    void fill_tables();

    std::vector<double> xs_;
    std::vector<double> ys_;
};

// A linear spline prepared for evaluation at many inputs (a kernel's per-pixel loop): the segment
// slopes are computed once, the segment is found through a segment_index when the control x
// ascend (by a scan otherwise), and nothing is allocated per call. Its results are bit-identical
// to linear_spline<float>::evaluate of the spline it was made from (as that spline was at the
// time), one input at a time through operator() or a run of them through evaluate_y.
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

    // out[i] = operator()(in[i]).y for i < count; out may be in (in place), or must not overlap it.
    void evaluate_y(const float* in, float* out, std::size_t count) const noexcept;
    // The same on the first three of every four floats (the colour of RGBA pixels), in place;
    // the fourth (alpha) is left as it is.
    void evaluate_rgb(float* rgba, std::size_t pixels) const noexcept;

    // The control x and y widened to double, and slopes()[r] the slope of segment (r - 1, r)
    // (entry 0 unused; 0 for a segment of zero width).
    const std::vector<double>& xs() const { return xs_; }
    const std::vector<double>& ys() const { return ys_; }
    const std::vector<double>& slopes() const { return slopes_; }
    // The segment lookup (not ready() for short, unordered or non-finite tables).
    const segment_index& index() const { return index_; }

private:
    friend struct linear_vector_path;

    // Right-hand index of the segment: the first j in [1, n - 2] with t < xs[j], else n - 1.
    std::size_t segment_end(double t) const noexcept {
        if (index_.ready()) return index_(t);
        const std::size_t n = xs_.size();
        if (ascending_) return first_above(xs_.data(), n, t);
        for (std::size_t j = 1; j + 1 < n; ++j)
            if (t < xs_[j]) return j;
        return n - 1;
    }

    std::vector<double> xs_;
    std::vector<double> ys_;
    std::vector<double> slopes_;
    segment_index index_;
    // For the batch methods, per bucket of the index: the two segments an input of the bucket may
    // fall in, the one starting before the bucket and the one starting at the break the bucket
    // holds (x and y are single-precision values widened), so one load finds both.
    struct bucket_segments {
        float next;    // the break in the bucket (NaN when it holds none)
        float x_left;  // the first segment's left end
        float y_left;
        float y_next;  // y at the break, the left end of the second segment
        double slope;  // NaN for a crowded bucket (two breaks or more: use operator())
        double slope_next;
    };
    std::vector<bucket_segments> buckets_;
    float range_a_ = 0.0f;
    float range_b_ = 1.0f;
    bool normalized_input_ = true;
    bool ascending_ = true;
    // Set when the batch methods may take their vector path: the index is ready and all tables are
    // finite (so a NaN result can only be the input's own).
    bool vector_ready_ = false;
};

}  // namespace math
