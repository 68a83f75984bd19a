#pragma once
// A plain pair of values: a CIE 1931 chromaticity, a spline control point, a clipping range.

#include <cmath>

namespace math {

template <typename T>
struct vector2 {
    T x;
    T y;

    constexpr vector2 operator+(const vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr vector2 operator-(const vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr vector2 operator*(T s) const { return {x * s, y * s}; }
    constexpr bool operator==(const vector2&) const = default;

    // Euclidean length sqrt(x^2 + y^2).
    T length() const { return std::sqrt(x * x + y * y); }
};

}  // namespace math
