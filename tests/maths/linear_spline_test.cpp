#include "maths/linear_spline.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using math::linear_spline;
using math::linear_spline_evaluator;
using math::vector2;

namespace {

using points = std::vector<vector2<float>>;

linear_spline<float> make(const points& p, bool normalized = false, vector2<float> range = {0, 1}) {
    linear_spline<float> s;
    s.set_points(p);
    s.set_range(range.x, range.y);
    s.set_normalized_input(normalized);
    return s;
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

TEST(LinearSpline, NewSplineIsEmptyWithUnitRangeAndMappingOn) {
    const linear_spline<float> s;
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.range(), (vector2<float>{0, 1}));
    EXPECT_TRUE(s.normalized_input());
    EXPECT_EQ(s(0.5f), (vector2<float>{0, 0}));
}

TEST(LinearSpline, Evaluation) {
    struct Case {
        const char* name;
        points p;
        bool normalized;
        vector2<float> range;
        float x;
        vector2<float> expected;
    };
    const std::vector<Case> cases = {
        {"no points", {}, false, {0, 1}, 7.0f, {0, 0}},
        {"one point, returned x included", {{0.3f, 0.7f}}, false, {0, 1}, 5.0f, {0.3f, 0.7f}},
        {"one point, normalised", {{0.3f, 0.7f}}, true, {2, 4}, 0.5f, {0.3f, 0.7f}},
        {"below the first x", {{0.2f, 0.1f}, {1, 1}}, false, {0, 1}, -3.0f, {-3.0f, 0.1f}},
        {"at the first x", {{0.2f, 0.1f}, {1, 1}}, false, {0, 1}, 0.2f, {0.2f, 0.1f}},
        {"inside", {{0, 0}, {1, 2}, {2, 3}}, false, {0, 1}, 1.5f, {1.5f, 2.5f}},
        {"beyond the last x continues the last segment", {{0, 0}, {1, 2}}, false, {0, 1}, 2.0f, {2, 4}},
        {"equal x: the right-hand y", {{0, 0}, {1, 2}, {1, 5}, {2, 6}}, false, {0, 1}, 1.0f, {1, 5}},
        {"normalised onto (2, 4)", {{2, 0}, {4, 1}}, true, {2, 4}, 0.5f, {3, 0.5f}},
        {"range ignored with mapping off", {{2, 0}, {4, 1}}, false, {2, 4}, 3.0f, {3, 0.5f}},
    };
    for (const auto& c : cases) {
        const auto s = make(c.p, c.normalized, c.range);
        const auto r = s.evaluate(c.x);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_EQ(s(c.x), r) << c.name;
    }
}

TEST(LinearSpline, SetPointsFillsTablesAndAcceptsItsOwnPoints) {
    linear_spline<float> s = make({{0, 1}, {0.5f, 2}, {1, 4}});
    EXPECT_EQ(s.set_points(s.points()), 3u);
    EXPECT_EQ(s.count(), 3u);
    EXPECT_EQ(s.xs(), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(s.ys(), (std::vector<double>{1, 2, 4}));
    EXPECT_FLOAT_EQ(s(0.75f).y, 3.0f);

    EXPECT_EQ(s.set_points({{0, 3}}), 1u);
    EXPECT_EQ(s.xs().size(), 1u);
    EXPECT_EQ(s(0.9f), (vector2<float>{0, 3}));
}

TEST(LinearSpline, MovedFromSplineKeepsItsPointsAndEvaluatesAsEmpty) {
    linear_spline<float> source = make({{0, 0}, {1, 2}}, false, {0, 1});
    linear_spline<float> moved(std::move(source));
    EXPECT_EQ(moved(0.25f), (vector2<float>{0.25f, 0.5f}));

    // The source keeps points, count and range, but its double tables went with the move:
    // evaluation must not read them.
    EXPECT_EQ(source.count(), 2u);
    EXPECT_EQ(source.points().size(), 2u);
    EXPECT_TRUE(source.xs().empty());
    EXPECT_EQ(source(0.25f), (vector2<float>{0, 0}));

    linear_spline<float> assigned;
    assigned = std::move(moved);
    EXPECT_EQ(moved(0.25f), (vector2<float>{0, 0}));
    EXPECT_EQ(assigned(0.25f), (vector2<float>{0.25f, 0.5f}));

    // Refilling a moved-from spline makes it whole again.
    moved.set_points(moved.points());
    EXPECT_EQ(moved(0.25f), (vector2<float>{0.25f, 0.5f}));

    const linear_spline<float> copy = assigned;
    EXPECT_EQ(copy.xs(), assigned.xs());
    EXPECT_EQ(copy(0.75f), assigned(0.75f));
}

TEST(LinearSplineEvaluator, BitIdenticalToEvaluate) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> step(0.0f, 0.3f), value(-1.0f, 4.0f), where(-0.5f, 1.5f);

    std::vector<linear_spline<float>> splines;
    splines.push_back(linear_spline<float>{});
    splines.push_back(make({{0.4f, 0.9f}}, true, {0, 2}));
    splines.push_back(make({{0.1f, 0.2f}, {0.9f, 0.7f}}));
    splines.push_back(make({{0, 0}, {1, 2}, {1, 5}, {2, 6}}));        // a zero-width segment
    splines.push_back(make({{0, 0}, {0.7f, 2}, {0.3f, 5}, {1, 6}}));  // out of order: linear scan
    for (int k = 0; k < 8; ++k) {
        points p(k < 4 ? 1024 : 12);
        float at = -0.1f;
        for (auto& pt : p) {
            at += step(rng);
            pt = {at, value(rng)};
        }
        splines.push_back(make(p, k % 2 == 1, {-0.1f, 1.3f}));
    }

    std::vector<float> inputs = {0.0f, 1.0f, -0.0f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (int i = 0; i < 2000; ++i) inputs.push_back(where(rng));

    for (size_t si = 0; si < splines.size(); ++si) {
        const auto& s = splines[si];
        for (const auto& pt : s.points()) inputs.push_back(pt.x);  // exactly on the points
        const linear_spline_evaluator e(s);
        for (float x : inputs) {
            const auto want = s.evaluate(x), got = e(x);
            ASSERT_TRUE(same_bits(want.x, got.x) && same_bits(want.y, got.y))
                << "spline " << si << " at " << x << ": " << want.y << " vs " << got.y;
        }
    }
    EXPECT_EQ(linear_spline_evaluator{}(0.5f), (vector2<float>{0, 0}));
}
