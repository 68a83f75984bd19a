#include "maths/pchip_spline.h"

#include <algorithm>
#include <cmath>

#include "maths/spline_routines.h"

namespace math {

template <typename T>
pchip_spline<T>::pchip_spline(std::uint32_t sample_count)
    // One sample cannot span the range, and none would leave evaluation nothing to read.
    : sample_count_(std::max<std::uint32_t>(sample_count, 2)) {
    this->normalized_input_ = false;
}

template <typename T>
void pchip_spline<T>::set_range(T a, T b) {
    abstract_spline<T>::set_range(a, b);
    if (this->count_ > 0) rebuild();
}

template <typename T>
std::size_t pchip_spline<T>::set_points(const std::vector<vector2<T>>& points) {
    abstract_spline<T>::set_points(points);
    const std::size_t n = this->count_;
    xs_.resize(n);
    ys_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs_[i] = this->points_[i].x;
        ys_[i] = this->points_[i].y;
    }
    rebuild();
    return n;
}

template <typename T>
void pchip_spline<T>::rebuild() {
    const int n = static_cast<int>(this->count_);
    derivatives_.resize(this->count_);
    spline_pchip_set(n, xs_.data(), ys_.data(), derivatives_.data());

    const std::uint32_t N = sample_count_;
    const double a = static_cast<double>(this->range_a_);
    const double b = static_cast<double>(this->range_b_);
    sample_xs_.clear();
    samples_.resize(N);
    for (std::uint32_t k = 0; k < N; ++k)
        sample_xs_.push_back((b - a) * (static_cast<double>(k) / static_cast<double>(N - 1)) + a);

    spline_pchip_val(n, xs_.data(), ys_.data(), derivatives_.data(), static_cast<int>(N), sample_xs_.data(),
                     samples_.data());
}

template <typename T>
vector2<T> pchip_spline<T>::evaluate(float x_in) const {
    // The tables, not count_, say whether there are points: a moved-from spline keeps its points
    // and count but has empty tables, and must not read past them.
    const std::size_t n = ys_.size();
    if (n == 0) return {T(0), T(0)};
    T x = static_cast<T>(x_in);
    const T a = this->range_a_;
    const T b = this->range_b_;
    if (this->normalized_input_) x = (b - a) * x + a;
    if (n == 1) return {x, static_cast<T>(ys_[0])};

    const std::size_t last = samples_.size() - 1;
    const T c = (x - a) * static_cast<T>(last) / (b - a);
    // Clamped into [0, last]; a NaN position reads the first sample.
    auto clamp_index = [last](T v) -> std::size_t {
        if (!(v > T(0))) return 0;
        if (v >= static_cast<T>(last)) return last;
        return static_cast<std::size_t>(v);
    };
    const std::size_t lo = clamp_index(std::floor(c));
    const std::size_t hi = clamp_index(std::ceil(c));
    double y = samples_[lo];
    if (lo != hi)
        y = samples_[lo] + (samples_[hi] - samples_[lo]) / (sample_xs_[hi] - sample_xs_[lo]) *
                               (static_cast<double>(x) - sample_xs_[lo]);
    return {x, static_cast<T>(y)};
}

template class pchip_spline<float>;
template class pchip_spline<double>;

}  // namespace math
