/*
 * Multiplies 4x4 matrices and inverts them, for float and double elements. Both operations build
 * their answer in a separate matrix, and the inverse does its arithmetic in double whatever T is.
 */
#include "maths/matrix4.h"

namespace math {

template <typename T>
matrix4<T>& matrix4<T>::operator*=(const matrix4& other) {
    matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Row r of this matrix times column c of other. The terms are added strictly left to
            // right, because regrouping floating-point sums can change the last bits.
            T s = (*this)(r, 0) * other(0, c) + (*this)(r, 1) * other(1, c);
            s = s + (*this)(r, 2) * other(2, c);
            s = s + (*this)(r, 3) * other(3, c);
            result(r, c) = s;
        }
    }
    *this = result;
    return *this;
}

template <typename T>
matrix4<T> matrix4<T>::inverse(const matrix4& a) {
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<double>(a.m[i]);

    // Cofactors by 2x2 sub-determinants of the upper and lower row pairs.
    const double s0 = m[0] * m[5] - m[4] * m[1];
    const double s1 = m[0] * m[6] - m[4] * m[2];
    const double s2 = m[0] * m[7] - m[4] * m[3];
    const double s3 = m[1] * m[6] - m[5] * m[2];
    const double s4 = m[1] * m[7] - m[5] * m[3];
    const double s5 = m[2] * m[7] - m[6] * m[3];
    // Each c pairs with the s of the same rank from the other end: s0 uses columns 0 and 1 of the
    // upper rows, c5 columns 2 and 3 of the lower rows. The determinant sums these complementary
    // products.
    const double c5 = m[10] * m[15] - m[14] * m[11];
    const double c4 = m[9] * m[15] - m[13] * m[11];
    const double c3 = m[9] * m[14] - m[13] * m[10];
    const double c2 = m[8] * m[15] - m[12] * m[11];
    const double c1 = m[8] * m[14] - m[12] * m[10];
    const double c0 = m[8] * m[13] - m[12] * m[9];

    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    const double r = 1.0 / det;  // infinity for a singular matrix: the result is inf/NaN

    // These are the adjugate's entries, not yet divided by the determinant. For the diagonal (2,
    // 4, 5, 1), s0 = 8 and c5 = 5 give det = 40, and inv[0] = 4 * 5 = 20 becomes 0.5.
    double inv[16];
    inv[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3);
    inv[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3);
    inv[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3);
    inv[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3);
    inv[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1);
    inv[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1);
    inv[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1);
    inv[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1);
    inv[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0);
    inv[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0);
    inv[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0);
    inv[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0);
    inv[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0);
    inv[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0);
    inv[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0);
    inv[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0);

    matrix4 result;
    // The scaling is done in double, so each element is narrowed to T just once, at the end.
    for (int i = 0; i < 16; ++i) result.m[i] = static_cast<T>(inv[i] * r);
    return result;
}

// The header declares these two instantiations extern, so the member definitions for them are
// emitted here.
template struct matrix4<float>;
template struct matrix4<double>;

}  // namespace math
