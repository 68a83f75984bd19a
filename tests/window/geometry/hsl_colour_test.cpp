/*
 * Checks the colour arithmetic behind the three HSL curves, from plain conversions up to matching
 * one colour to another. A source colour is first pinned as points on the hue, saturation and
 * lightness curves; a solver then finds the rotation, saturation and gain that lead to a target
 * colour, and the resulting heights are written back at the pinned place. Pinning has to come
 * before applying, because applying looks the pinned points up by their x. Curve heights are
 * stored around 0, which is neutral, and x runs 0.1 ahead of the hue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "colour_science/pixel_matrices.h"
#include "window/geometry/hsl_colour.h"

namespace {

using namespace hsl_colour;
using math::vector3;

// The tolerance is absolute and applies to each component. The default suits double results;
// callers comparing single-precision colours have to pass a wider one, such as 1e-6.
void expectRgb(const vector3<double>& actual, const vector3<double>& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(HslToRgb, PrimariesGreysAndWrappedHues) {
    struct Case {
        double h, s, l;
        vector3<double> rgb;
    };
    // clang-format off
    const Case cases[] = {
        {0.0, 1.0, 0.5, {1.0, 0.0, 0.0}},
        {1.0 / 3.0, 1.0, 0.5, {0.0, 1.0, 0.0}},
        {2.0 / 3.0, 1.0, 0.5, {0.0, 0.0, 1.0}},
        {0.5, 0.0, 0.3, {0.3, 0.3, 0.3}},
        {-0.1, 1.0, 0.5, {1.0, 0.0, 0.6}},    // hue -0.1 is hue 0.9
        {1.0, 1.0, 0.5, {1.0, 0.0, 0.0}},
        {0.0, 1.0, 0.75, {1.0, 0.5, 0.5}},
        {0.0, 2.0, -1.0, {0.0, 0.0, 0.0}},    // out-of-range saturation and lightness clamp
    };
    // clang-format on
    for (const Case& c : cases) {
        // The wrapped case worked out: hue 0.9 times 6 is 5.4, in the last sector between magenta
        // and red, where red is full, green is 0 and blue has fallen to 6 - 5.4 = 0.6.
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.l);
        expectRgb(hslToRgb(c.h, c.s, c.l), c.rgb);
    }
}

TEST(RgbToHsl, InvertsHslToRgb) {
    // Hue 1 is left out because it is the same colour as hue 0 and could not come back as itself.
    // Saturation 0 is left out too: a grey has no hue to recover, so it is checked separately
    // below and must give exactly 0 for both fields.
    for (double h : {0.0, 0.1, 0.3, 0.55, 0.8, 0.95}) {
        for (double s : {0.25, 1.0}) {
            for (double l : {0.3, 0.5, 0.7}) {
                const HSL back = rgbToHsl(hslToRgb(h, s, l));
                EXPECT_NEAR(back.hue, h, 1e-5) << h << " " << s << " " << l;
                EXPECT_NEAR(back.saturation, s, 1e-5);
                EXPECT_NEAR(back.lightness, l, 1e-5);
            }
        }
    }
    const HSL grey = rgbToHsl({0.4, 0.4, 0.4});
    EXPECT_EQ(grey.hue, 0.0f);
    EXPECT_EQ(grey.saturation, 0.0f);
}

TEST(ColorForCoord, NeutralHeightShowsTheBaseColourInEveryMode) {
    for (double x : {0.0, 0.1, 0.45, 0.8}) {
        // The base hue is x - 0.1, so x = 0 asks for hue -0.1 and relies on the wrap to 0.9.
        const vector3<double> base = hslToRgb(x - 0.1, 0.5, 0.5);
        for (int mode = 0; mode < 3; ++mode) {
            const vector3<float> c = colorForCoord(mode, x, 0.5);
            SCOPED_TRACE(testing::Message() << "x " << x << " mode " << mode);
            expectRgb({c.x, c.y, c.z}, base, 1e-6);
        }
    }
}

TEST(ColorForCoord, BottomOfTheSaturationBarIsHalfwayToGrey) {
    const vector3<double> base = hslToRgb(0.0, 0.5, 0.5);  // x = 0.1: red
    // These are the Rec. 709 luma weights. The base is (0.75, 0.25, 0.25), so luma is 0.3563 and
    // the expected red is (0.75 + 0.3563) / 2 = 0.55315.
    const double luma = 0.2126 * base.x + 0.7152 * base.y + 0.0722 * base.z;
    const vector3<float> c = colorForCoord(1, 0.1, 0.0);
    EXPECT_NEAR(c.x, (base.x + luma) / 2.0, 1e-6);
    EXPECT_NEAR(c.y, (base.y + luma) / 2.0, 1e-6);
    EXPECT_NEAR(c.z, (base.z + luma) / 2.0, 1e-6);
}

// Keeps the list order, so the index checks in the pinning tests also prove that points are
// inserted in ascending x.
std::vector<double> xsOf(const CurvePointList& points) {
    std::vector<double> xs;
    for (const CGPoint& p : points) xs.push_back(p.x);
    return xs;
}

TEST(PinSourceColour, RedPinsEachCurveAtItsHueAndBothSides) {
    std::array<CurvePointList, 3> curves;
    const SourcePin pin = pinSourceColour({1.0f, 0.0f, 0.0f}, curves);
    // Red has hue 0, which puts the pin at x = 0.1 and its side points 0.075 away, at 0.025 and
    // 0.175.
    EXPECT_FLOAT_EQ(pin.controlPoint.x, 0.1f);
    for (int m = 0; m < 3; ++m) {
        EXPECT_TRUE(pin.changed[m]);
        const std::vector<double> xs = xsOf(curves[m]);
        ASSERT_EQ(xs.size(), 3u) << m;
        EXPECT_NEAR(xs[0], 0.025, 1e-6);
        EXPECT_NEAR(xs[1], 0.1, 1e-6);
        EXPECT_NEAR(xs[2], 0.175, 1e-6);
        for (const CGPoint& p : curves[m]) EXPECT_EQ(p.y, 0.0);  // the flat curve keeps its shape
    }
}

TEST(PinSourceColour, HueNearTheEndWrapsAround) {
    std::array<CurvePointList, 3> curves;
    const vector3<double> rgb = hslToRgb(0.95, 1.0, 0.5);
    const SourcePin pin = pinSourceColour({float(rgb.x), float(rgb.y), float(rgb.z)}, curves);
    // The returned x is not wrapped: hue 0.95 gives 1.05. The stored points are, so the pin lands
    // at 0.05 and its left side at 0.975, which sorts last. The pin is therefore not always the
    // middle entry of the list.
    EXPECT_NEAR(pin.controlPoint.x, 1.05f, 1e-5);
    const std::vector<double> xs = xsOf(curves[0]);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], 0.05, 1e-5);
    EXPECT_NEAR(xs[1], 0.125, 1e-5);
    EXPECT_NEAR(xs[2], 0.975, 1e-5);
}

TEST(PinSourceColour, SidesNearExistingPointsAndFullCurvesAreLeftAlone) {
    std::array<CurvePointList, 3> curves;
    curves[0] = {{0.15, 0.0}};  // within 0.075 of the right side point 0.175
    for (int i = 0; i < 10; ++i) curves[1].push_back({0.3 + i * 0.05, 0.0});
    const SourcePin pin = pinSourceColour({1.0f, 0.0f, 0.0f}, curves);
    // The pin at 0.1 goes in although 0.15 is only 0.05 away; the 0.075 spacing holds back just
    // the side point. The left one at 0.025 is 0.125 from 0.15 and is added.
    EXPECT_TRUE(pin.changed[0]);
    const std::vector<double> xs = xsOf(curves[0]);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], 0.025, 1e-6);
    EXPECT_NEAR(xs[1], 0.1, 1e-6);
    EXPECT_NEAR(xs[2], 0.15, 1e-6);
    EXPECT_FALSE(pin.changed[1]);  // full: no pin, no write
    EXPECT_EQ(curves[1].size(), 10u);
    EXPECT_TRUE(pin.changed[2]);

    // A second pick at the same hue finds its point already there.
    const SourcePin again = pinSourceColour({1.0f, 0.0f, 0.0f}, curves);
    EXPECT_FALSE(again.changed[2]);
    EXPECT_EQ(curves[2].size(), 3u);
}

TEST(SolveTarget, SameColourIsNeutral) {
    const vector3<float> colour{0.7f, 0.4f, 0.2f};
    const TargetSolve solve = solveTarget(colour, colour);
    EXPECT_NEAR(solve.rotation, 0.0, 0.002);
    EXPECT_NEAR(solve.saturation, 1.0, 0.002);
    EXPECT_NEAR(solve.gain, 1.0, 0.002);
    EXPECT_NEAR(solve.hueHeight, 0.0, 0.001);
    EXPECT_NEAR(solve.saturationHeight, 0.0, 0.001);
    EXPECT_NEAR(solve.lightnessHeight, 0.0, 0.001);
}

TEST(SolveTarget, FindsARotationAppliedToTheSource) {
    const vector3<float> source{0.7f, 0.4f, 0.2f};
    for (double angle : {0.6, -0.45}) {
        double p[3] = {source.x, source.y, source.z};
        // Rotates p in place, so the target is the source turned by a known angle that the solver
        // has to recover.
        colorscience::rotatePixel(p, angle);
        const TargetSolve solve = solveTarget(source, {float(p[0]), float(p[1]), float(p[2])});
        EXPECT_NEAR(solve.rotation, angle, 0.01) << angle;
        // This reduces to angle / (2 * pi): 0.6 gives about 0.0955, and a quarter turn either way
        // gives the limits of 0.25 and -0.25. The 0.01 allowed on the angle is about 0.0016 in
        // height, within the 0.002 allowed here.
        EXPECT_NEAR(solve.hueHeight, (angle + std::numbers::pi / 2) * 0.5 / std::numbers::pi - 0.25, 0.002);
    }
}

TEST(SolveTarget, SearchesTheShorterWayRound) {
    // Both targets lie a quarter of the hue circle from the source, one on each side, so the sign
    // of the rotation shows which way the search went.
    const vector3<double> s = hslToRgb(0.5, 0.6, 0.5);
    const vector3<double> ahead = hslToRgb(0.75, 0.6, 0.5);
    const vector3<double> behind = hslToRgb(0.25, 0.6, 0.5);
    const vector3<float> source{float(s.x), float(s.y), float(s.z)};
    const TargetSolve forward = solveTarget(source, {float(ahead.x), float(ahead.y), float(ahead.z)});
    EXPECT_GE(forward.rotation, 0.0);
    EXPECT_LT(forward.rotation, std::numbers::pi / 2);
    const TargetSolve backward = solveTarget(source, {float(behind.x), float(behind.y), float(behind.z)});
    EXPECT_LT(backward.rotation, 0.0);
    EXPECT_GE(backward.rotation, -std::numbers::pi / 2 - 1e-6);
}

TEST(ApplyTarget, MovesHueAndSaturationPointsAndMarksTheLightnessTarget) {
    std::array<CurvePointList, 3> curves;
    const vector3<float> source{0.7f, 0.4f, 0.2f};
    const SourcePin pin = pinSourceColour(source, curves);
    TargetSolve solve;
    solve.hueHeight = 0.1;
    solve.saturationHeight = -0.05;
    solve.lightnessHeight = 0.2;
    CGPoint lightnessTarget{};
    const std::array<bool, 3> changed = applyTarget(solve, pin.controlPoint.x, curves, lightnessTarget);
    EXPECT_TRUE(changed[0] && changed[1] && changed[2]);
    // This source has hue 1/15, so its pin at about 0.167 and both sides stay inside 0 to 1
    // without wrapping, and index 1 is the pin.
    const double pinX = curves[0][1].x;
    EXPECT_EQ(curves[0][1].y, 0.1);
    EXPECT_EQ(curves[1][1].y, -0.05);
    EXPECT_EQ(curves[2][1].y, 0.0);  // the lightness point stays
    // The third curve counts as changed although its point keeps its height: the solved lightness
    // goes into this separate point, at the pin's x.
    EXPECT_EQ(lightnessTarget.x, pinX);
    EXPECT_EQ(lightnessTarget.y, 0.2);

    // A pinned point that was dragged away is not found again: that curve is left alone.
    curves[0][1].x += 0.04;
    // Copied after the move, so the comparison shows that applying adds nothing to it. The shift
    // of 0.04 is less than the 0.075 to the next point, which keeps the list in order.
    std::array<CurvePointList, 3> before = curves;
    const std::array<bool, 3> again = applyTarget(solve, pin.controlPoint.x, curves, lightnessTarget);
    EXPECT_FALSE(again[0]);
    EXPECT_EQ(curves[0], before[0]);
}

}  // namespace
