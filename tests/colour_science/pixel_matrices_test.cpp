#include "colour_science/pixel_matrices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

using namespace colorscience;

namespace {

using rgb = std::array<double, 3>;

double luma(const rgb& p) { return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]; }

void expect_rgb_near(const rgb& actual, const rgb& expected, double tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

rgb saturated(rgb p, double s) {
    saturatePixel(p.data(), s);
    return p;
}

rgb rotated(rgb p, double angle) {
    rotatePixel(p.data(), angle);
    return p;
}

rgb gained(rgb p, rgb reference, double gain) {
    gainPixel(p.data(), reference.data(), gain);
    return p;
}

const rgb pure_red{1, 0, 0};

}  // namespace

TEST(PixelMatrices, SaturationAboutLuma) {
    expect_rgb_near(saturated(pure_red, 0.0), {0.2126, 0.2126, 0.2126}, 1e-12);
    expect_rgb_near(saturated({0.5, 0.4, 0.3}, 2.0), {0.58596, 0.38596, 0.18596}, 1e-12);
    expect_rgb_near(saturated(pure_red, 2.0), {1, 0, 0}, 0.0);  // clamped
    expect_rgb_near(saturated({0.5, 0.4, 0.3}, 1.0), {0.5, 0.4, 0.3}, 1e-15);
}

TEST(PixelMatrices, HueRotationKeepsGreyAndLuma) {
    expect_rgb_near(rotated({0.3, 0.6, 0.1}, 0.0), {0.3, 0.6, 0.1}, 1e-12);
    for (double angle : {0.3, 1.0, 2.0, -2.5, 3.14159}) {
        SCOPED_TRACE(angle);
        expect_rgb_near(rotated({0.4, 0.4, 0.4}, angle), {0.4, 0.4, 0.4}, 1e-12);
        const rgb p{0.5, 0.45, 0.4};  // low saturation: no channel leaves [0, 1]
        EXPECT_NEAR(luma(rotated(p, angle)), luma(p), 1e-12);
    }
    // A full turn comes back; two half turns make one.
    expect_rgb_near(rotated({0.5, 0.45, 0.4}, 2 * std::numbers::pi), {0.5, 0.45, 0.4}, 1e-12);
    expect_rgb_near(rotated(rotated({0.5, 0.45, 0.4}, 0.7), 0.7), rotated({0.5, 0.45, 0.4}, 1.4), 1e-12);
    // A real rotation changes the hue.
    EXPECT_GT(std::abs(rotated({0.5, 0.45, 0.4}, 1.0)[0] - 0.5), 0.01);
    // The clamp cuts what leaves [0, 1].
    for (double c : rotated(pure_red, 2.0)) {
        EXPECT_GE(c, 0.0);
        EXPECT_LE(c, 1.0);
    }
}

TEST(PixelMatrices, ProductOrderAndAliasing) {
    double identity[9];
    identmat(identity);
    const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    double b[9] = {2, 0, 1, 0, 3, 0, 1, 0, 1};
    const double b_copy[9] = {2, 0, 1, 0, 3, 0, 1, 0, 1};

    matrixmult(identity, b, b);  // b = b x I
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b[i], b_copy[i]) << i;

    double c[9];
    identmat(c);
    matrixmult(a, c, c);  // c = I x a
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c[i], a[i]) << i;

    double d[9];
    matrixmult(a, b_copy, d);  // d = b x a: second argument on the left
    EXPECT_EQ(d[0], 2 * 1 + 0 * 4 + 1 * 7);
    EXPECT_EQ(d[1], 2 * 2 + 0 * 5 + 1 * 8);
}

TEST(PixelMatrices, BuildersApplyInTheOrderCalled) {
    double m[9];
    identmat(m);
    zshearmat(m, 1, 0);   // (x, y, z) -> (x, y, z + x)
    xrotatemat(m, 1, 0);  // quarter turn: (x, y, z) -> (x, -z, y)
    double x, y, z;
    xformpnt(m, 1, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(z, 0);

    // Desaturating to grey and then rotating the hue leaves the grey.
    identmat(m);
    saturatemat(m, 0.0);
    huerotatemat(m, 1.0);
    xformpnt(m, 1, 0, 0, &x, &y, &z);
    EXPECT_NEAR(x, 0.2126, 1e-12);
    EXPECT_NEAR(y, 0.2126, 1e-12);
    EXPECT_NEAR(z, 0.2126, 1e-12);
}

TEST(PixelMatrices, GainWorkedExamples) {
    expect_rgb_near(gained({0.5, 0.25, 0.25}, pure_red, 1.5), {0.75141, 0.37462, 0.37462}, 5e-6);
    expect_rgb_near(gained({0.5, 0.25, 0.25}, pure_red, 0.5), {0.25492, 0.12367, 0.12367}, 5e-6);
    // A grey pixel shows the bare scale factor: fully weighted by a saturated mid-light reference.
    expect_rgb_near(gained({0.4, 0.4, 0.4}, pure_red, 1.5), {0.6, 0.6, 0.6}, 1e-6);
    expect_rgb_near(gained({0.4, 0.4, 0.4}, pure_red, 0.5), {0.2, 0.2, 0.2}, 1e-6);
}

TEST(PixelMatrices, GainIsNeutralForUnitGainAndForGreyBlackOrWhiteReferences) {
    const rgb p{0.6, 0.3, 0.2};
    expect_rgb_near(gained(p, pure_red, 1.0), p, 1e-6);
    for (const rgb& reference : {rgb{0.5, 0.5, 0.5}, rgb{0, 0, 0}, rgb{1, 1, 1}}) {
        for (double gain : {0.25, 2.0}) {
            SCOPED_TRACE(testing::Message() << reference[0] << " gain " << gain);
            expect_rgb_near(gained(p, reference, gain), p, 1e-6);
        }
    }
}

TEST(PixelMatrices, GainClampsToTheUnitRange) {
    for (double c : gained({0.9, 0.6, 0.5}, pure_red, 3.0)) {
        EXPECT_GE(c, 0.0);
        EXPECT_LE(c, 1.0);
    }
    EXPECT_EQ(gained({0.9, 0.6, 0.5}, pure_red, 3.0)[0], 1.0);
}
