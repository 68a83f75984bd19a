#pragma once
// The spline family's common interface and base.
//
// Every curve of the system (a camera's code-value/linear curves, the editors' monotone curves, the
// curve tools' constrained cubics) sits behind `ispline<T>`. Evaluation takes a 32-bit float x for
// every element type and returns the pair (x, y): x after the optional mapping of the input from
// [0, 1] onto the input range, y the curve's value there.

#include <cstddef>
#include <vector>

#include "maths/vector2.h"

namespace math {

template <typename T>
class ispline {
public:
    virtual ~ispline() = default;

    // Same as evaluate(x), dispatched through the virtual table.
    virtual vector2<T> operator()(float x) const = 0;
    virtual vector2<T> evaluate(float x) const = 0;
    virtual void set_range(T a, T b) = 0;
    // Copies the control points (given in increasing x) and returns their number.
    virtual std::size_t set_points(const std::vector<vector2<T>>& points) = 0;
    virtual const std::vector<vector2<T>>& points() const = 0;
    // (lower end, upper end) of the input range.
    virtual vector2<T> range() const = 0;

protected:
    ispline() = default;
    ispline(const ispline&) = default;
    ispline& operator=(const ispline&) = default;
};

// Holds the control points, the input range and the input-mapping flag. A new spline has no
// points, the range (0, 1) and the mapping switched on. Moving a spline copies these fields
// (the concrete classes move their own tables).
template <typename T>
class abstract_spline : public ispline<T> {
public:
    abstract_spline() = default;
    abstract_spline(const abstract_spline&) = default;
    abstract_spline& operator=(const abstract_spline&) = default;
    ~abstract_spline() override = default;

    vector2<T> operator()(float x) const override { return this->evaluate(x); }

    void set_range(T a, T b) override {
        range_a_ = a;
        range_b_ = b;
    }

    std::size_t set_points(const std::vector<vector2<T>>& points) override {
        if (&points != &points_) points_ = points;
        count_ = points_.size();
        return count_;
    }

    const std::vector<vector2<T>>& points() const override { return points_; }
    vector2<T> range() const override { return {range_a_, range_b_}; }

    // Number of control points after the last set_points.
    std::size_t count() const { return count_; }

    // When set, an evaluation first maps its input from [0, 1] onto the input range.
    bool normalized_input() const { return normalized_input_; }
    void set_normalized_input(bool on) { normalized_input_ = on; }

protected:
    std::vector<vector2<T>> points_;
    std::size_t count_ = 0;
    T range_a_ = T(0);
    T range_b_ = T(1);
    bool normalized_input_ = true;
};

}  // namespace math
