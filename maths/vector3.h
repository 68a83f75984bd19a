#pragma once
// A plain triple: an RGB or XYZ colour, a white point, an L*a*b* triple.

namespace math {

template <typename T>
struct vector3 {
    T x;
    T y;
    T z;

    constexpr bool operator==(const vector3&) const = default;
};

}  // namespace math
