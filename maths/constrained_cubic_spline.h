#pragma once
// The constrained cubic member of the spline family (Kruger's constrained cubic spline): the shape
// of the render's curve tools. Interior slopes are the harmonic mean of the neighbouring secants,
// or 0 at a local extremum, so the curve never overshoots its control points; outside the first
// and last point the curve holds their y.
//
// Precision is fixed step by step, because the curve kernels must reproduce it: the input is a
// 32-bit float widened to double; squares and cubes of the interval ends and their differences
// are single precision; everything else is double; the final cubic is a chain of fused
// multiply-adds.

#include <cmath>
#include <cstddef>
#include <vector>

#include "maths/interval_search.h"
#include "maths/segment_index.h"
#include "maths/spline.h"
#include "maths/vector2.h"

namespace math {

// y = ((d x + c) x + b) x + a, in absolute x.
struct cubic_coefficients {
    double a;
    double b;
    double c;
    double d;

    double operator()(double x) const noexcept { return std::fma(std::fma(std::fma(d, x, c), x, b), x, a); }
};

template <typename T>
class constrained_cubic_spline;

template <>
class constrained_cubic_spline<double> final : public abstract_spline<double> {
public:
    constrained_cubic_spline() = default;
    constrained_cubic_spline(const constrained_cubic_spline&) = default;
    constrained_cubic_spline& operator=(const constrained_cubic_spline&) = default;
    constrained_cubic_spline(constrained_cubic_spline&&) = default;
    constrained_cubic_spline& operator=(constrained_cubic_spline&&) = default;
    ~constrained_cubic_spline() override = default;

    // No points: (0, 0). Otherwise (x, y), x after the optional input mapping; at or below the
    // first point y is its y, at or above the last point the last y. The slopes are recomputed on
    // every call; see constrained_cubic_evaluator for repeated evaluation.
    vector2<double> evaluate(float x) const override;

    // Index i of the right-hand point of the interval (x[i - 1], x[i]) that holds x, 1 <= i <= n - 1.
    // Needs at least two points.
    std::size_t find_interval(double x) const;

    // Constrained slope at point j (j < n). With two points both ends take the secant slope.
    double slope(std::size_t j) const;

    // Cubic of interval (x[i - 1], x[i]), 1 <= i <= n - 1, from the slopes at its two ends.
    cubic_coefficients interval_coefficients(std::size_t i) const;
};

// A constrained cubic spline prepared for evaluation at many inputs (a kernel's per-pixel loop):
// the cubic of every interval is computed once, and an evaluation is a segment lookup and three
// fused multiply-adds, allocating nothing. Its results are bit-identical to
// constrained_cubic_spline<double>::evaluate of the spline it was made from (as that spline was at
// the time), one input at a time through operator() or a run of them through evaluate_y.
class constrained_cubic_evaluator {
public:
    // Evaluates as an empty spline: (0, 0).
    constrained_cubic_evaluator() = default;
    explicit constrained_cubic_evaluator(const constrained_cubic_spline<double>& spline);

    vector2<double> operator()(float x_in) const noexcept {
        const std::size_t n = xs_.size();
        if (n == 0) return {0.0, 0.0};
        double x = x_in;
        if (normalized_input_) x = (range_b_ - range_a_) * x + range_a_;
        if (n == 1 || x <= xs_[0]) return {x, first_y_};
        if (x >= xs_[n - 1]) return {x, last_y_};
        return {x, coefficients_[interval(x) - 1](x)};
    }

    // out[i] = operator()(in[i]).y rounded to single precision, for i < count; out may be in (in
    // place), or must not overlap it.
    void evaluate_y(const float* in, float* out, std::size_t count) const noexcept;
    // The same on the first three of every four floats (the colour of RGBA pixels), in place;
    // the fourth (alpha) is left as it is.
    void evaluate_rgb(float* rgba, std::size_t pixels) const noexcept;
    // Red through `red`, green through `green`, blue through `blue`, in place; alpha is left.
    static void evaluate_rgb(const constrained_cubic_evaluator& red, const constrained_cubic_evaluator& green,
                             const constrained_cubic_evaluator& blue, float* rgba, std::size_t pixels) noexcept;

    // coefficients()[i - 1] is the cubic of interval (x[i - 1], x[i]).
    const std::vector<cubic_coefficients>& coefficients() const { return coefficients_; }
    // The control x, and the same rounded to single precision (what the interval search compares).
    const std::vector<double>& xs() const { return xs_; }
    const std::vector<float>& xs_single() const { return xs_single_; }
    // The interval lookup (not ready() for unordered or non-finite x).
    const segment_index& index() const { return index_; }

private:
    friend struct cubic_vector_path;

    // The interval search of find_interval for an x strictly inside (x[0], x[n - 1]). Over ascending
    // x its bisection always ends at the first j in [1, n - 2] with x below x[j] rounded to single
    // precision, else n - 1, which the index finds without a search.
    std::size_t interval(double x) const noexcept {
        if (index_.ready()) return index_(x);
        if (ascending_) return first_above(xs_single_.data(), xs_single_.size(), x);
        std::size_t lo = 0;
        std::size_t hi = xs_.size() - 1;
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            if (x < static_cast<double>(xs_single_[mid]))
                hi = mid;
            else
                lo = mid;
        }
        return hi;
    }

    std::vector<double> xs_;
    std::vector<float> xs_single_;
    std::vector<cubic_coefficients> coefficients_;
    segment_index index_;
    // For the batch methods, per bucket of the index: the cubics of the two intervals an input of
    // the bucket may fall in (the one starting before the bucket and the one starting at the break
    // the bucket holds), so one place holds both.
    struct bucket_cubics {
        cubic_coefficients first;  // first.a is NaN for a crowded bucket (use operator())
        cubic_coefficients second;
        double next;  // the break in the bucket (NaN when it holds none)
    };
    std::vector<bucket_cubics> buckets_;
    double first_y_ = 0.0;
    double last_y_ = 0.0;
    double range_a_ = 0.0;
    double range_b_ = 1.0;
    bool normalized_input_ = true;
    bool ascending_ = true;
    // Set when the batch methods may take their vector path for every input: the index is ready
    // and every coefficient is finite (so a NaN result can only be the input's own).
    bool vector_ready_ = false;
};

}  // namespace math
