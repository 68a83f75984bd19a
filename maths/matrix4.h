#pragma once
// A 4x4 matrix stored row by row: element (r, c) is value 4r + c.
// Matrices act on column vectors, so in a product A x B the matrix B is applied first.
// 3x3 colour matrices live in the upper-left block with an identity fourth row and column.

#include "maths/vector2.h"
#include "maths/vector3.h"

namespace math {

template <typename T>
struct matrix4 {
    T m[16];

    constexpr T& operator()(int r, int c) { return m[4 * r + c]; }
    constexpr const T& operator()(int r, int c) const { return m[4 * r + c]; }

    static constexpr matrix4 identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

    // Colour matrix with a, b, c on the diagonal of the 3x3 block.
    static constexpr matrix4 diagonal(T a, T b, T c) { return {{a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, 1}}; }

    // Colour matrix from a 3x3 block given row by row.
    static constexpr matrix4 from3x3(T a00, T a01, T a02, T a10, T a11, T a12, T a20, T a21, T a22) {
        return {{a00, a01, a02, 0, a10, a11, a12, 0, a20, a21, a22, 0, 0, 0, 0, 1}};
    }

    // this = this x other, every product and sum rounded to T in row-major order.
    // The result is formed in a temporary, so squaring in place is correct.
    matrix4& operator*=(const matrix4& other);

    // The inverse of the full 4x4 matrix, computed in double precision. A singular matrix
    // gives infinities or NaNs, never an exception.
    static matrix4 inverse(const matrix4& a);

    constexpr bool operator==(const matrix4&) const = default;
};

template <typename T>
matrix4<T> operator*(matrix4<T> a, const matrix4<T>& b) {
    a *= b;
    return a;
}

// M v on the upper-left 3x3 block; the fourth column is not used.
template <typename T>
constexpr vector3<T> operator*(const matrix4<T>& M, const vector3<T>& v) {
    return {M(0, 0) * v.x + M(0, 1) * v.y + M(0, 2) * v.z, M(1, 0) * v.x + M(1, 1) * v.y + M(1, 2) * v.z,
            M(2, 0) * v.x + M(2, 1) * v.y + M(2, 2) * v.z};
}

// M (1, 1, 1): the three row sums of the 3x3 block, each summed left to right.
// For an RGB-to-XYZ matrix this is the XYZ of its white.
template <typename T>
constexpr vector3<T> row_sums(const matrix4<T>& M) {
    return {(M(0, 0) + M(0, 1)) + M(0, 2), (M(1, 0) + M(1, 1)) + M(1, 2), (M(2, 0) + M(2, 1)) + M(2, 2)};
}

// Chromaticity (x, y) of an XYZ triple; the sum is taken as (X + Y) + Z.
template <typename T>
constexpr vector2<T> xyz_to_xy(const vector3<T>& xyz) {
    const T sum = (xyz.x + xyz.y) + xyz.z;
    return {xyz.x / sum, xyz.y / sum};
}

// XYZ of a chromaticity at luminance 1: (x / y, 1, ((1 - x) - y) / y).
template <typename T>
constexpr vector3<T> xy_to_xyz(const vector2<T>& xy) {
    return {xy.x / xy.y, T(1), ((T(1) - xy.x) - xy.y) / xy.y};
}

extern template struct matrix4<float>;
extern template struct matrix4<double>;

}  // namespace math
