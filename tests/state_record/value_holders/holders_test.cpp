/*
 * Checks the static functions that reset, invalidate, compare, copy and print plain structs of
 * doubles. Each test builds its structs on the stack, runs the functions and looks at the fields
 * or the answer. Two rules recur: marker values stand for data that is invalid or not in use, and
 * a comparison holds only strictly inside a tolerance of 0.001.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state_record/value_holders/color_ball_data2.h"
#include "state_record/value_holders/levels_data2.h"
#include "state_record/value_holders/lgg_data.h"
#include "state_record/value_holders/spline_curve_data2.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SplineCurveInfo Curve(int type) {
    SplineCurveInfo curve;
    SplineCurveData2::ResetSplineType(&curve, type);
    return curve;
}

TEST(Holders, InvalidAndNeutralValues) {
    // Starts from values that are neither the marker nor the default, so a field that Invalidate
    // skipped would show.
    LGGInfo lgg{1, 2, 3};
    LGGData::Invalidate(&lgg);
    EXPECT_EQ(lgg.lift, -5000.0);
    EXPECT_EQ(lgg.gamma, -5000.0);
    EXPECT_EQ(lgg.gain, -5000.0);
    LGGData::Reset(&lgg);
    EXPECT_TRUE(LGGData::IsDefault(&lgg));
    EXPECT_EQ(lgg.gain, 0.5);

    ColorBallInfo balls{{1, 2}, {3, 4}, {5, 6}};
    ColorBallData2::Invalidate(&balls);
    // This is the last of the six numbers, so a function that stopped early would leave the 6
    // here.
    EXPECT_EQ(balls.s[1], -5000.0);
    EXPECT_FALSE(ColorBallData2::IsDefault(&balls));
    ColorBallData2::Reset(&balls);
    EXPECT_TRUE(ColorBallData2::IsDefault(&balls));

    LevelsInfo levels{};
    LevelsData2::Invalidate(&levels);
    EXPECT_EQ(levels.w, -5000.0);
    LevelsData2::Reset(&levels);
    EXPECT_EQ(levels.b, 0.0);
    EXPECT_EQ(levels.m, 0.5);
    EXPECT_EQ(levels.w, 1.0);

    SplineCurveInfo curve = Curve(0);
    EXPECT_EQ(curve.x[0], 0.0);
    EXPECT_EQ(curve.y[1], 1.0);
    // Type 0 uses two points, (0, 0) and (1, 1); the other eight slots carry -1.0, the mark of a
    // slot not in use.
    for (int i = 2; i < 10; ++i) EXPECT_EQ(curve.x[i], -1.0);
    // A curve is invalidated with -1.0 and not with the -5000.0 of the other structs, so no slot
    // counts as in use afterwards.
    SplineCurveData2::Invalidate(&curve);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(curve.y[i], -1.0);
}

// The default tests use open intervals with constant bounds.
TEST(Holders, IsDefaultBoundsAreStrict) {
    // The bounds lie 0.001 to either side of the defaults 0, 0.5 and 1. In each false case a
    // single field is off: 0.001, 0.499 and 1.001 sit on a bound, and NaN fails because every
    // ordered comparison with it is false.
    struct Case {
        LevelsInfo levels;
        bool isDefault;
    } cases[] = {
        {{0.0009, 0.5005, 0.9991}, true}, {{0.001, 0.5, 1.0}, false}, {{-0.0009, 0.4991, 1.0009}, true},
        {{0.0, 0.499, 1.0}, false},       {{0.0, 0.5, 1.001}, false}, {{kNaN, 0.5, 1.0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelsData2::IsDefault(&c.levels), c.isDefault)
            << c.levels.b << " " << c.levels.m << " " << c.levels.w;
    }
    const LGGInfo lgg{0.5, 0.5, 0.501};
    EXPECT_FALSE(LGGData::IsDefault(&lgg));
    // The lower bound is excluded too: -0.001 in one number is enough to fail.
    const ColorBallInfo balls{{0, 0}, {0, -0.001}, {0, 0}};
    EXPECT_FALSE(ColorBallData2::IsDefault(&balls));
}

TEST(Holders, EqualWithinToleranceStrictly) {
    const LGGInfo a{0.5, 0.5, 0.5};
    // b is 0.001 away from a in one field, which is already too far; c is 0.0009 away, which still
    // passes.
    const LGGInfo b{0.5, 0.5, 0.501};
    const LGGInfo c{0.5, 0.5, 0.5009};
    const LGGInfo d{0.5, kNaN, 0.5};
    EXPECT_FALSE(LGGData::Equal(&a, &b));
    EXPECT_TRUE(LGGData::Equal(&a, &c));
    EXPECT_FALSE(LGGData::Equal(&a, &d));
    EXPECT_FALSE(LGGData::Equal(&d, &d));  // NaN is never close, even to itself

    const ColorBallInfo balls1{{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}};
    ColorBallInfo balls2 = balls1;
    EXPECT_TRUE(ColorBallData2::Equal(&balls1, &balls2));
    balls2.s[1] += 0.001;
    EXPECT_FALSE(ColorBallData2::Equal(&balls1, &balls2));

    const LevelsInfo levels1{0, 0.5, 1};
    // Two fields are off by 0.0005 each. They are judged one by one: their sum of 0.001 would not
    // pass.
    const LevelsInfo levels2{0.0005, 0.5, 0.9995};
    EXPECT_TRUE(LevelsData2::Equal(&levels1, &levels2));
}

TEST(Holders, CopiesAreWholeValues) {
    const LGGInfo lgg{0.1, 0.2, 0.3};
    // Zeroed first, so a checked field that the copy missed would read 0 and fail.
    LGGInfo lggCopy{};
    LGGData::Copy(&lgg, &lggCopy);
    EXPECT_EQ(lggCopy.gamma, 0.2);
    const ColorBallInfo balls{{1, 2}, {3, 4}, {5, 6}};
    ColorBallInfo ballsCopy{};
    ColorBallData2::Copy(&balls, &ballsCopy);
    EXPECT_EQ(ballsCopy.s[1], 6);
    const LevelsInfo levels{0.1, 0.4, 0.9};
    LevelsInfo levelsCopy{};
    LevelsData2::Copy(&levels, &levelsCopy);
    EXPECT_EQ(levelsCopy.w, 0.9);
    SplineCurveInfo curve = Curve(0);
    // The last x slot is -1.0 in a type 0 curve, so the 0.25 arrives only if the copy reaches the
    // end of x.
    curve.x[9] = 0.25;
    SplineCurveInfo curveCopy{};
    SplineCurveData2::Copy(curve, &curveCopy);
    EXPECT_EQ(curveCopy.x[9], 0.25);
    EXPECT_EQ(curveCopy.y[0], 0.0);
}

TEST(Holders, CurveDefaults) {
    SplineCurveInfo withThirdPoint = Curve(0);
    // The first two points still match type 0; a third point in use is enough to lose the default.
    withThirdPoint.x[2] = 0.5;
    withThirdPoint.y[2] = 0.6;
    EXPECT_FALSE(SplineCurveData2::IsDefaultSplineType(&withThirdPoint, 0));

    SplineCurveInfo nearlyDefault = Curve(0);
    // Both numbers are 0.0005 away from 1.0, inside the tolerance.
    nearlyDefault.x[1] = 1.0005;
    nearlyDefault.y[1] = 0.9995;
    EXPECT_TRUE(SplineCurveData2::IsDefaultSplineType(&nearlyDefault, 0));

    // Any type other than 0 is the hue-curve neutral: no point in use.
    const SplineCurveInfo type1 = Curve(1), type2 = Curve(2), typeMinus = Curve(-3);
    EXPECT_TRUE(SplineCurveData2::Equal(&type1, &type2));
    EXPECT_TRUE(SplineCurveData2::Equal(&type1, &typeMinus));
    EXPECT_TRUE(SplineCurveData2::IsDefaultSplineType(&type1, 2));
    EXPECT_FALSE(SplineCurveData2::IsDefaultSplineType(&type1, 0));
    // All zeros is neither default: type 0 needs 1.0 in slot 1, and the other types need -1.0
    // throughout.
    const SplineCurveInfo zeros{};
    EXPECT_FALSE(SplineCurveData2::IsDefaultSplineType(&zeros, 0));
    EXPECT_FALSE(SplineCurveData2::IsDefaultSplineType(&zeros, 1));
}

TEST(Holders, CurveTextForm) {
    const SplineCurveInfo type0 = Curve(0);
    EXPECT_EQ(SplineCurveData2::CurveToString(&type0), "0.000, 0.000\n1.000, 1.000\n");
    const SplineCurveInfo type1 = Curve(1);
    EXPECT_EQ(SplineCurveData2::CurveToString(&type1), "");

    // A slot whose y is -1.0 is not in use even when its x is; HSL points may be negative.
    SplineCurveInfo mixed = Curve(1);
    mixed.x[3] = 0.1;
    mixed.y[3] = -0.25;
    mixed.x[5] = 0.7;
    EXPECT_EQ(SplineCurveData2::CurveToString(&mixed), "0.100, -0.250\n");

    // Ten full lines fit a 1024-byte buffer; a small buffer is cut and still terminated.
    SplineCurveInfo full;
    // -0.999 is close to the mark but is not the mark, so all ten slots print: 15 characters a
    // line with the newline, 150 in all.
    for (int i = 0; i < 10; ++i) full.x[i] = full.y[i] = -0.999;
    char text[1024];
    SplineCurveData2::CurveToString(&full, text, sizeof text);
    EXPECT_EQ(std::string(text), SplineCurveData2::CurveToString(&full));
    // Room for seven characters and the terminator, so "0.000, " is what remains of the 26
    // characters of the whole text.
    char small[8];
    SplineCurveData2::CurveToString(&type0, small, sizeof small);
    EXPECT_STREQ(small, "0.000, ");
}

}  // namespace
