#pragma once
// Interval search over ascending control x for per-pixel spline evaluation.

#include <cstddef>

namespace math {

// The first j in [1, n - 2] with t < xs[j], or n - 1 when there is none (n >= 2, xs ascending, so
// the test is false up to some j and true from there on). The bisection has no branches on the
// data: a frame's inputs come in no order, and a branchy search would mispredict at every step.
// A NaN t gives n - 1.
template <typename X, typename T>
std::size_t first_above(const X* xs, std::size_t n, T t) noexcept {
    std::size_t lo = 1;
    std::size_t len = n - 2;
    if (len == 0) return 1;
    while (len > 1) {
        const std::size_t half = len / 2;
        lo = t < static_cast<T>(xs[lo + half]) ? lo : lo + half;
        len -= half;
    }
    return t < static_cast<T>(xs[lo]) ? lo : lo + 1;
}

}  // namespace math
