#pragma once
// The monotone cubic member of the spline family (piecewise cubic Hermite interpolation with
// shape-preserving derivatives), drawn and hit-tested by the curve editors.
//
// The curve is sampled once into a table of N evenly spaced positions over the input range
// whenever the points or the range change; an evaluation then costs two table reads and one
// linear interpolation. Inputs below the range give the first sample, above it the last.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "maths/spline.h"
#include "maths/vector2.h"

namespace math {

template <typename T>
class pchip_spline final : public abstract_spline<T> {
public:
    // Range (0, 1), input mapping off, no points. The table holds at least two samples.
    explicit pchip_spline(std::uint32_t sample_count);
    pchip_spline(const pchip_spline&) = default;
    pchip_spline& operator=(const pchip_spline&) = default;
    // Copies the points, count, range and flag; moves the tables, leaving the source's empty.
    pchip_spline(pchip_spline&&) = default;
    pchip_spline& operator=(pchip_spline&&) = default;
    ~pchip_spline() override = default;

    // Stores the range; rebuilds the table when the spline has points.
    void set_range(T a, T b) override;
    // Copies the points and rebuilds the table, whatever their number. Fewer than two points, or
    // x not strictly increasing, are reported on standard output and leave the derivatives and
    // samples as they were.
    std::size_t set_points(const std::vector<vector2<T>>& points) override;
    // No points (or tables moved away): (0, 0). One point: (x, its y). Otherwise (x, the table's
    // value at x), x after the optional input mapping.
    vector2<T> evaluate(float x) const override;

    const std::vector<double>& derivatives() const { return derivatives_; }
    const std::vector<double>& samples() const { return samples_; }
    const std::vector<double>& sample_xs() const { return sample_xs_; }
    std::uint32_t sample_count() const { return sample_count_; }

private:
    void rebuild();

    std::vector<double> xs_;
    std::vector<double> ys_;
    std::vector<double> derivatives_;
    std::vector<double> samples_;
    std::vector<double> sample_xs_;
    std::uint32_t sample_count_;
};

extern template class pchip_spline<float>;
extern template class pchip_spline<double>;

}  // namespace math
