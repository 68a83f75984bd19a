/*
 * Checks the 4x4 matrix type on results worked out by hand: multiplication, inversion and the
 * small colour helpers beside it. A local helper writes matrices out in row order, so the numbers
 * in each test read as rows. Results exact in float are compared with equality, while those that
 * pass through rounding get a tolerance.
 */
#include "maths/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

using math::matrix4;

namespace {

// Fills the elements row by row. Elements beyond a shorter list stay zero through the value
// initialisation; a list longer than 16 must not be passed, as the index is not checked.
matrix4<float> rows(std::initializer_list<float> values) {
    matrix4<float> m{};
    int i = 0;
    for (float v : values) m.m[i++] = v;
    return m;
}

}  // namespace

TEST(Matrix4, ProductAppliesRightOperandFirst) {
    matrix4<float> p = rows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const matrix4<float> q = rows({1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // The compound form computes p times q, not q times p: the first element is 1*1 + 2*3 = 7. The
    // other order would leave 1 there and put the 7 in the second row.
    p *= q;
    EXPECT_EQ(p, rows({7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(Matrix4, SquaringInPlaceUsesOnlyOldElements) {
    matrix4<float> a = rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const matrix4<float> copy = a;
    // Both operands are the same object, so a product written straight into its destination would
    // read new values: element (0, 0) becomes 90, and (0, 1) would then come out as 278 instead of
    // 100.
    a *= a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += copy(r, k) * copy(k, c);
            EXPECT_FLOAT_EQ(a(r, c), s) << r << "," << c;
        }
}

TEST(Matrix4, InverseOfIdentityAndColourMatrix) {
    EXPECT_EQ(matrix4<float>::inverse(matrix4<float>::identity()), matrix4<float>::identity());

    const auto bradford =
        matrix4<float>::from3x3(0.8951f, 0.2664f, -0.1614f, -0.7502f, 1.7135f, 0.0367f, 0.0389f, -0.0685f, 1.0296f);
    const auto stored_inverse = matrix4<float>::from3x3(0.9869929f, -0.1470543f, 0.1599627f, 0.4323053f, 0.5183603f,
                                                        0.0492912f, -0.0085287f, 0.0400428f, 0.9684867f);
    const auto inv = matrix4<float>::inverse(bradford);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(inv.m[i], stored_inverse.m[i], 1e-7) << i;
    // the fourth row and column stay those of the identity
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inv(i, 3), 0.0f);
        EXPECT_EQ(inv(3, i), 0.0f);
    }
    EXPECT_EQ(inv(3, 3), 1.0f);

    // This multiplies rounded elements again, hence a tolerance ten times wider than the one for
    // the inverse itself.
    auto product = inv * bradford;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-6);
}

TEST(Matrix4, InverseMayReplaceItsInput) {
    auto a = matrix4<float>::from3x3(2, 0, 0, 0, 4, 0, 1, 0, 1);
    a = matrix4<float>::inverse(a);
    EXPECT_FLOAT_EQ(a(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(a(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(a(2, 0), -0.5f);
}

TEST(Matrix4, SingularMatrixGivesNonFiniteValuesWithoutError) {
    // The second row is twice the first, so the determinant is zero. Callers get no other signal
    // here than the non-finite elements, and all sixteen must be so.
    const auto singular = rows({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const auto inv = matrix4<float>::inverse(singular);
    for (float v : inv.m) EXPECT_FALSE(std::isfinite(v));
}

TEST(Matrix4, InlineColourOperations) {
    const auto m = matrix4<float>::from3x3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // The vector is a column on the right: 1*1 + 2*0 - 3*1 = -2. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((m * math::vector3<float>{1, 0, -1}), (math::vector3<float>{-2, -2, -2}));
    EXPECT_EQ(math::row_sums(m), (math::vector3<float>{6, 15, 24}));
    const auto xy = math::xyz_to_xy(math::vector3<float>{0.95047f, 1.0f, 1.08883f});
    EXPECT_NEAR(xy.x, 0.31271f, 1e-4);
    EXPECT_NEAR(xy.y, 0.32902f, 1e-4);
    // With Y fixed at 1, X is x / y = 0.31271 / 0.32902, about 0.95043.
    const auto xyz = math::xy_to_xyz(math::vector2<float>{0.31271f, 0.32902f});
    EXPECT_NEAR(xyz.x, 0.95043f, 1e-4);
    EXPECT_EQ(xyz.y, 1.0f);
    EXPECT_FLOAT_EQ((math::vector2<float>{3, 4}).length(), 5.0f);
}
