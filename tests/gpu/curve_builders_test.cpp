/*
 * Checks how the two curve builders turn the ten point slots of a curve record into spline points,
 * and that the resulting splines stay usable on degenerate input. Small helpers fill a record, run
 * one builder and return the spline's points for comparison with hand-worked values. The later
 * tests evaluate the splines instead, because there the rule is a neutral or finite result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gpu/data_manager.h"

namespace {

// Slots left at -1 count as not in use. The record has ten slots, so at most ten points may be
// passed.
SplineCurveInfo curve(std::vector<std::pair<double, double>> points) {
    SplineCurveInfo c;
    for (int i = 0; i < 10; ++i) c.x[i] = c.y[i] = -1.0;
    for (size_t i = 0; i < points.size(); ++i) {
        c.x[i] = points[i].first;
        c.y[i] = points[i].second;
    }
    return c;
}

std::vector<math::vector2<double>> rgb(const SplineCurveInfo& c) {
    math::constrained_cubic_spline<double> spline;
    DataManager::DataManager::GetRGBSplineFromSplineCurveInfo(&c, &spline);
    return spline.points();
}

std::vector<math::vector2<double>> hsl(const SplineCurveInfo& c) {
    math::constrained_cubic_spline<double> spline;
    DataManager::DataManager::GetHSLSplineFromSplineCurveInfo(&c, &spline);
    return spline.points();
}

// Rounded to float first, as the builder's limits are. -0.1f differs from -0.1 by about 1.5e-9,
// which the 1e-12 tolerance below would reject.
const double kLow = static_cast<double>(-0.1f);
const double kHigh = static_cast<double>(1.1f);

void expectPoints(const std::vector<math::vector2<double>>& got, const std::vector<math::vector2<double>>& want) {
    // Stops this helper on a size mismatch, before the loop could index past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
    }
}

TEST(RGBCurveBuilder, ExtendsTheCurveOnItsEndLinesOverTheWidenedRange) {
    const std::vector<math::vector2<double>> identity{{kLow, kLow}, {0, 0}, {1, 1}, {kHigh, kHigh}};
    expectPoints(rgb(curve({{0.0, 0.0}, {1.0, 1.0}})), identity);
    expectPoints(rgb(curve({{0.4, 0.6}})), identity);   // one point in use: the default line
    // The line through the sorted points has slope 0.6 and offset 0.2, so its ends are 0.6 * -0.1
    // + 0.2 = 0.14 and 0.6 * 1.1 + 0.2 = 0.86.
    expectPoints(rgb(curve({{1.0, 0.8}, {0.0, 0.2}})),  // unsorted slots
                 {{kLow, 0.6 * (kLow) + 0.2}, {0, 0.2}, {1, 0.8}, {kHigh, 0.6 * kHigh + 0.2}});
    math::constrained_cubic_spline<double> spline;
    const SplineCurveInfo c = curve({{0.0, 0.2}, {1.0, 0.8}});
    DataManager::DataManager::GetRGBSplineFromSplineCurveInfo(&c, &spline);
    EXPECT_EQ(spline.range().x, kLow);
    EXPECT_EQ(spline.range().y, kHigh);
    // The tolerance is wider here because 0.14 and 0.86 are worked out from the decimal limits,
    // not their float values.
    EXPECT_NEAR(spline.points().front().y, 0.14, 1e-7);
    EXPECT_NEAR(spline.points().back().y, 0.86, 1e-7);
}

TEST(HSLCurveBuilder, RepeatsEachPointWithPeriodOneBetweenFlatAnchors) {
    // The point moves by -0.1 to 0.4 and is repeated one period to either side, at -0.6 and 1.4.
    // The anchors at -1.1 and 2.2 have y 0.
    expectPoints(hsl(curve({{0.5, 0.3}})), {{-1.1, 0}, {-0.6, 0.3}, {0.4, 0.3}, {1.4, 0.3}, {2.2, 0}});
    const auto wrapped = hsl(curve({{0.05, 0.1}}));
    ASSERT_EQ(wrapped.size(), 5u);
    EXPECT_NEAR(wrapped[2].x, 0.95, 1e-12);  // 0.05 - 0.1 wraps to 0.95
    expectPoints(hsl(curve({})), {{-1.1, 0}, {2.2, 0}});
}

// An absent curve value arrives as all twenty coordinates 0: ten points at (0, 0).
TEST(CurveBuilders, AnAbsentCurveGivesTheNeutralCurveNotNaN) {
    // Zero is not the unused mark of -1, so all ten slots look filled, with every point at the
    // same x.
    SplineCurveInfo zeros{};
    math::constrained_cubic_spline<double> spline;
    DataManager::DataManager::GetRGBSplineFromSplineCurveInfo(&zeros, &spline);
    expectPoints(spline.points(), {{kLow, kLow}, {0, 0}, {1, 1}, {kHigh, kHigh}});
    for (float x : {0.0f, 0.18f, 0.5f, 1.0f}) {
        const auto point = spline.evaluate(x);  // x mapped onto the curve's input range
        EXPECT_NEAR(point.y, point.x, 1e-6) << x;
    }

    math::constrained_cubic_spline<double> hue;
    DataManager::DataManager::GetHSLSplineFromSplineCurveInfo(&zeros, &hue);
    // For a hue curve neutral means 0 everywhere, not y equal to x.
    for (float x : {0.0f, 0.3f, 0.9f, 1.0f}) EXPECT_EQ(hue.evaluate(x).y, 0.0) << x;
}

TEST(CurveBuilders, RepeatedOrNonFiniteCoordinatesNeverMakeTheCurveNaN) {
    const double nan = std::nan(""), inf = INFINITY;
    const std::vector<SplineCurveInfo> cases{
        curve({{0.0, 0.0}, {0.0, 0.5}, {1.0, 1.0}}),  // two points at x 0
        curve({{0.2, 0.1}, {inf, 0.5}, {0.8, 0.9}}),  // infinite x
        curve({{0.2, nan}, {0.5, 0.5}, {nan, 0.3}}),  // NaN coordinates
        curve({{0.0, 0.2}, {1.0, 0.2}}),              // x 0 and 1: the same hue
    };
    for (const SplineCurveInfo& c : cases) {
        // Kind 0 is the RGB builder and kind 1 the HSL builder, so each case runs through both.
        for (int kind = 0; kind < 2; ++kind) {
            math::constrained_cubic_spline<double> spline;
            if (kind == 0)
                DataManager::DataManager::GetRGBSplineFromSplineCurveInfo(&c, &spline);
            else
                DataManager::DataManager::GetHSLSplineFromSplineCurveInfo(&c, &spline);
            // 0.125 is exact in binary, so the loop reaches 1.0 itself and tests nine positions.
            for (float x = 0.0f; x <= 1.0f; x += 0.125f)
                EXPECT_TRUE(std::isfinite(spline.evaluate(x).y)) << "kind " << kind << " x " << x;
        }
    }
}

}  // namespace
