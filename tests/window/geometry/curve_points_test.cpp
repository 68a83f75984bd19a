#include <gtest/gtest.h>

#include "window/geometry/curve_points.h"

namespace {

using namespace curve_points;

constexpr double kFloatTolerance = 1e-6;  // spaced x values are computed in single precision

void expectPoint(CGPoint actual, CGPoint expected) {
    EXPECT_NEAR(actual.x, expected.x, kFloatTolerance);
    EXPECT_NEAR(actual.y, expected.y, kFloatTolerance);
}

// ---- RGB editor ----

TEST(RgbHandleHitTest, GrabsWithinReachAndNeverAtTheNoPositionPoint) {
    const CurvePointList points{{0.0, 0.0}, {0.5, 0.4}, {1.0, 1.0}};
    EXPECT_EQ(rgbHandleHitTest(points, {0.529, 0.371}), 1);
    EXPECT_EQ(rgbHandleHitTest(points, {0.531, 0.4}), -1);
    EXPECT_EQ(rgbHandleHitTest(points, {0.01, 0.01}), 0);
    EXPECT_EQ(rgbHandleHitTest(points, {0.0, 0.0}), -1);  // (0, 0) stands for no position
    EXPECT_EQ(rgbHandleHitTest({}, {0.5, 0.4}), -1);
}

struct EdgeCase {
    const char* name;
    std::size_t index;
    CGPoint pointer;
    CGPoint expected;
};

TEST(RgbHandlePosition, EndPointsKeepToTheirEdges) {
    const CurvePointList neutral = rgbNeutralCurve();
    const EdgeCase cases[] = {
        {"first, bottom edge nearest", 0, {0.3, 0.1}, {0.3, 0.0}},
        {"first, left edge nearest", 0, {0.1, 0.3}, {0.0, 0.3}},
        {"first, right edge nearest goes left of the last point", 0, {0.9, 0.2}, {0.98, 0.0}},
        {"first, top edge nearest", 0, {0.3, 0.9}, {0.3, 1.0}},
        {"first, beyond the square", 0, {-0.4, 1.7}, {0.0, 1.0}},
        {"last, top edge nearest", 1, {0.2, 0.9}, {0.2, 1.0}},
        {"last, left edge nearest goes right of the first point", 1, {0.05, 0.7}, {0.02, 1.0}},
        {"last, right edge nearest", 1, {0.9, 0.6}, {1.0, 0.6}},
        {"last, bottom edge nearest", 1, {0.7, 0.1}, {0.7, 0.0}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectPoint(rgbHandlePosition(neutral, c.index, c.pointer), c.expected);
    }
}

TEST(RgbHandlePosition, MiddlePointsKeepTheirSpacing) {
    const CurvePointList points{{0.0, 0.0}, {0.3, 0.3}, {0.5, 0.5}, {0.6, 0.6}, {0.63, 0.7}, {1.0, 1.0}};
    // Past its right neighbour: stops 0.02 left of it; the y follows the pointer.
    expectPoint(rgbHandlePosition(points, 2, {0.9, 0.45}), {0.58, 0.45});
    // Past its left neighbour: stops 0.02 right of it.
    expectPoint(rgbHandlePosition(points, 2, {0.1, 0.45}), {0.32, 0.45});
    // Neighbours 0.03 apart: the point goes to their midpoint wherever the pointer is.
    const CurvePointList tight{{0.0, 0.0}, {0.6, 0.6}, {0.61, 0.6}, {0.63, 0.7}, {1.0, 1.0}};
    expectPoint(rgbHandlePosition(tight, 2, {0.9, 0.2}), {0.615, 0.2});
}

TEST(RgbCurve, PressOnTheCurveInsertsBetweenPoints) {
    CurvePointList points = rgbNeutralCurve();
    const CGPoint hit = rgbCurveHitTest(points, {0.5, 0.51});
    EXPECT_NEAR(hit.x, 0.5, 1e-12);
    EXPECT_NEAR(hit.y, 0.5, 1e-3);
    EXPECT_EQ(rgbInsertCurvePoint(points, hit), 1);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, hit.x);

    EXPECT_EQ(rgbCurveHitTest(points, {0.5, 0.53}).x, -1.0);       // 0.03 off the curve
    EXPECT_EQ(rgbCurveHitTest(points, {0.0, 0.0}).x, -1.0);        // no position
    EXPECT_EQ(rgbCurveHitTest({{0.5, 0.5}}, {0.5, 0.5}).x, -1.0);  // one point: no curve
}

TEST(RgbCurve, AnchorsContinueTheEndSegments) {
    // A curve that stops short of the right edge goes on along its last segment, so a press there
    // hits it; but no point is appended after the last one.
    CurvePointList points{{0.0, 0.2}, {0.5, 0.6}};
    const CGPoint hit = rgbCurveHitTest(points, {0.8, 0.84});
    EXPECT_NEAR(hit.y, 0.84, 0.02);
    EXPECT_EQ(rgbInsertCurvePoint(points, hit), -1);
    EXPECT_EQ(points.size(), 2u);
}

TEST(RgbCurve, TenPointsTakeNoMore) {
    CurvePointList points;
    for (int i = 0; i < 10; ++i) points.push_back({i / 9.0, i / 9.0});
    EXPECT_EQ(rgbInsertCurvePoint(points, {0.05, 0.05}), -1);
    EXPECT_EQ(points.size(), 10u);
}

TEST(RgbCurve, DoubledPointGivesFiniteAnchors) {
    const math::pchip_spline<double> curve = rgbCurve({{0.5, 0.2}, {0.5, 0.4}, {1.0, 1.0}});
    EXPECT_TRUE(std::isfinite(curve.points().front().y));
}

TEST(RgbDoubleClick, RemovesResetsOrLeavesAlone) {
    CurvePointList two = rgbNeutralCurve();
    EXPECT_EQ(rgbDoubleClick(two, {1.0, 1.0}), DoubleClickResult::nothing);  // a two-point list keeps its points
    EXPECT_EQ(two.size(), 2u);

    CurvePointList three{{0.0, 0.0}, {0.5, 0.7}, {1.0, 1.0}};
    EXPECT_EQ(rgbDoubleClick(three, {0.51, 0.69}), DoubleClickResult::removed);
    EXPECT_EQ(three, rgbNeutralCurve());

    CurvePointList edited{{0.0, 0.1}, {0.5, 0.7}, {1.0, 0.9}};
    EXPECT_EQ(rgbDoubleClick(edited, {0.8, 0.2}), DoubleClickResult::reset);
    EXPECT_EQ(edited, rgbNeutralCurve());

    CurvePointList below{{0.0, 0.1}, {1.0, 0.9}};
    EXPECT_EQ(rgbDoubleClick(below, {0.5, -0.1}), DoubleClickResult::nothing);
    EXPECT_EQ(below.front().y, 0.1);
}

// ---- HSL editor ----

TEST(HslControlPoints, PeriodicCopiesAndAnchorsInOrder) {
    const CurvePointList points{{0.2, 0.1}, {0.7, -0.05}};
    const auto plain = hslControlPoints(points, false);
    ASSERT_EQ(plain.size(), 2u);
    const auto periodic = hslControlPoints(points, true);
    const float expectedX[] = {-3.0f, 0.2f - 1.0f, 0.7f - 1.0f, 0.2f, 0.7f, 0.2f + 1.0f, 0.7f + 1.0f, 4.0f};
    ASSERT_EQ(periodic.size(), 8u);
    for (std::size_t i = 0; i < periodic.size(); ++i) EXPECT_FLOAT_EQ(periodic[i].x, expectedX[i]) << i;
    EXPECT_EQ(periodic.front().y, 0.0f);
    EXPECT_FLOAT_EQ(periodic[1].y, 0.1f);
}

TEST(HslCurve, NeutralIsFlatAndEditedCurvesJoinAtTheirEnds) {
    const math::pchip_spline<float> neutral = hslCurve({});
    for (float x : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(neutral.evaluate(x).y, 0.0f);

    const math::pchip_spline<float> curve = hslCurve({{0.05, 0.2}, {0.5, -0.1}});
    EXPECT_NEAR(curve.evaluate(0.05f).y, 0.2f, 1e-3);
    EXPECT_NEAR(curve.evaluate(0.0f).y, curve.evaluate(1.0f).y, 1e-6);  // period 1
}

TEST(HslPress, InsertsOnTheFlatCurveOnlyAtItsHeight) {
    CurvePointList points;
    const CGPoint onCurve = hslCurveHitTest(points, 0.4, 0.5);
    ASSERT_GT(onCurve.x, -1.0);
    EXPECT_EQ(hslInsertCurvePoint(points, onCurve), 0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 0.4, 1e-6);
    EXPECT_EQ(points[0].y, 0.0);  // display 0.5 is stored 0

    EXPECT_EQ(hslCurveHitTest({}, 0.4, 0.6).x, -1.0);  // 0.1 off the flat curve
}

TEST(HslInsertGraphPoint, KeepsOrderAndRefusesCrowding) {
    CurvePointList points{{0.2, 0.0}, {0.6, 0.1}};
    EXPECT_EQ(hslInsertGraphPoint(points, {0.4, -0.1}), 1);
    EXPECT_EQ(points[1].x, 0.4);
    EXPECT_EQ(hslInsertGraphPoint(points, {0.6005, 0.0}), -1);  // within 0.001 of a point
    EXPECT_EQ(hslInsertGraphPoint(points, {0.602, 0.0}), 3);

    CurvePointList full;
    for (int i = 0; i < 10; ++i) full.push_back({0.05 + i * 0.09, 0.0});
    EXPECT_EQ(hslInsertGraphPoint(full, {0.99, 0.0}), -1);
    EXPECT_EQ(hslInsertCurvePoint(full, {0.99, 0.5}), -1);
    EXPECT_EQ(full.size(), 10u);
}

TEST(HslHandlePosition, ClampsToTheCanvas) {
    const CurvePointList points{{0.3, 0.0}, {0.8, 0.0}};
    expectPoint(hslHandlePosition(points, 1, {1.4, 0.5}), {0.999, 0.0});    // past the right edge
    expectPoint(hslHandlePosition(points, 0, {-0.3, 1.3}), {0.001, 0.25});  // above: display 1.0
    expectPoint(hslHandlePosition(points, 0, {0.95, 0.0}), {0.78, -0.25});  // stops left of its neighbour
}

TEST(HslAxisLock, UpwardDragLocksXUntilItStraysSideways) {
    const CGPoint point{0.5, 0.0};  // display height 0.5
    int direction = 0;
    // The first move is mostly upward: vertical from now on, but this move is free.
    expectPoint(hslAxisLockedTarget(point, {0.51, 0.6}, direction), {0.51, 0.6});
    EXPECT_EQ(direction, 1);
    // Small sideways drift is ignored: x stays the point's.
    const CGPoint moved{0.51, 0.05};
    expectPoint(hslAxisLockedTarget(moved, {0.55, 0.7}, direction), {0.51, 0.7});
    EXPECT_EQ(direction, 1);
    // More than 0.05 sideways: the lock turns horizontal and keeps the height.
    expectPoint(hslAxisLockedTarget(moved, {0.57, 0.75}, direction), {0.57, 0.6});
    EXPECT_EQ(direction, 2);
    // A tie leaves the drag undecided.
    int undecided = 0;
    hslAxisLockedTarget(point, {0.6, 0.6}, undecided);
    EXPECT_EQ(undecided, 0);
}

TEST(HslDoubleClick, RemovesTheOnlyPointOrEmptiesTheCurve) {
    CurvePointList one{{0.4, 0.1}};
    EXPECT_EQ(hslDoubleClick(one, {0.41, 0.7}), DoubleClickResult::removed);
    EXPECT_TRUE(one.empty());

    CurvePointList some{{0.2, 0.1}, {0.6, -0.1}};
    EXPECT_EQ(hslDoubleClick(some, {0.9, 0.9}), DoubleClickResult::reset);
    EXPECT_TRUE(some.empty());
}

}  // namespace
