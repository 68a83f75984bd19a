/*
 * Checks a cubic curve through given points against values worked by hand, then uses that curve as
 * the reference for its precomputed evaluator. Single evaluations must match in every bit of the
 * double result; the batch calls must match the same result rounded to single precision. Batch
 * inputs are derived from each curve's own points, so the places where one interval hands over to
 * the next are exercised. Random curves come from fixed seeds, so a failure repeats with the same
 * points.
 */
#include "maths/constrained_cubic_spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/maths/spline_probes.h"

using math::constrained_cubic_evaluator;
using math::constrained_cubic_spline;
using math::vector2;

namespace {

using points = std::vector<vector2<double>>;

// Mapping of the input is switched off, so x is in the same units as the points. Tests that want a
// 0 to 1 input set the range and switch it on again afterwards.
constrained_cubic_spline<double> make(const points& p) {
    constrained_cubic_spline<double> s;
    s.set_points(p);
    s.set_normalized_input(false);
    return s;
}

// Comparing bit patterns lets a NaN equal itself and tells 0 from -0; == does neither.
bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

TEST(ConstrainedCubicSpline, WorkedExample) {
    const auto s = make({{0, 0}, {0.5, 0.8}, {1, 1}});
    // The segments have slopes 1.6 and 0.4. The middle point takes their harmonic mean, 2 / (1/1.6
    // + 1/0.4) = 0.64, and each end takes 1.5 times its segment's slope less half the neighbour's:
    // 2.4 - 0.32 = 2.08 and 0.6 - 0.32 = 0.28.
    EXPECT_NEAR(s.slope(0), 2.08, 1e-12);
    EXPECT_NEAR(s.slope(1), 0.64, 1e-12);
    EXPECT_NEAR(s.slope(2), 0.28, 1e-12);

    // Halfway along a segment the cubic is the mean of the end values plus width/8 times the
    // difference of the end slopes: 0.4 + 0.0625 * (2.08 - 0.64) = 0.49 at 0.25, and 0.9 + 0.0625
    // * (0.64 - 0.28) = 0.9225 at 0.75. Outside the points y holds the end value.
    const struct {
        float x;
        double y;
    } cases[] = {{0.25f, 0.49}, {0.5f, 0.8}, {0.75f, 0.9225}, {-1.0f, 0.0}, {2.0f, 1.0}, {0.0f, 0.0}, {1.0f, 1.0}};
    for (const auto& c : cases) {
        const auto r = s(c.x);
        // The returned x is the input itself, not clamped to the points, even at -1 and 2.
        EXPECT_EQ(r.x, double(c.x));
        EXPECT_NEAR(r.y, c.y, 1e-12) << "at " << c.x;
    }
}

TEST(ConstrainedCubicSpline, CollinearPointsGiveAStraightLine) {
    const auto s = make({{0, 0}, {0.5, 0.5}, {1, 1}});
    // The step is 1/32, exact in binary, so the loop lands on 1.0 itself and includes the last
    // point.
    for (float x = 0.0f; x <= 1.0f; x += 0.03125f) EXPECT_NEAR(s(x).y, x, 1e-7) << "at " << x;
}

TEST(ConstrainedCubicSpline, InteriorPointUsesTheIntervalToItsRight) {
    const auto s = make({{0, 0}, {0.25, 0.1}, {0.5, 0.8}, {1, 1}});
    // The result is the index of the interval's right-hand point, so it runs from 1 to 3 for four
    // points. An x on an inner point belongs to the interval that starts there, and inputs outside
    // the points get the first or last interval.
    EXPECT_EQ(s.find_interval(0.25), 2u);
    EXPECT_EQ(s.find_interval(0.5), 3u);
    EXPECT_EQ(s.find_interval(0.3), 2u);
    EXPECT_EQ(s.find_interval(-1), 1u);
    EXPECT_EQ(s.find_interval(5), 3u);
    EXPECT_NEAR(s(0.25f).y, 0.1, 1e-12);
    EXPECT_NEAR(s(0.5f).y, 0.8, 1e-12);
}

TEST(ConstrainedCubicSpline, LocalExtremumGetsSlopeZeroAndIsNotOvershot) {
    const auto s = make({{0, 0}, {0.4, 1}, {1, 0.2}});
    // The segments rise by 2.5 and fall by about 1.33 per unit; where the sign changes the slope
    // must be exactly 0, which makes the point (0.4, 1) the top of the curve.
    EXPECT_EQ(s.slope(1), 0.0);
    double highest = -1;
    for (float x = 0.0f; x <= 1.0f; x += 1.0f / 512) highest = std::max(highest, s(x).y);
    EXPECT_LE(highest, 1.0 + 1e-12);
}

TEST(ConstrainedCubicSpline, TwoPointsAreAStraightLine) {
    // The end-slope formulas refer to each other; with two points they must not recurse forever.
    const auto s = make({{0.2, 0.1}, {0.8, 0.9}});
    // Both ends take the slope of the only segment, 0.8 / 0.6.
    EXPECT_NEAR(s.slope(0), 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(s.slope(1), 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(s(0.5f).y, 0.5, 1e-7);
    EXPECT_EQ(s(0.0f).y, 0.1);
    EXPECT_EQ(s(1.0f).y, 0.9);

    // A hue curve with no point in use is its two anchors: flat at 0.
    const auto flat = make({{-1.1, 0.0}, {2.2, 0.0}});
    EXPECT_EQ(flat(0.3f).y, 0.0);
}

TEST(ConstrainedCubicSpline, EmptyOnePointAndNormalisedInput) {
    // With no points even the returned x is 0, whereas a single point keeps the input x and
    // supplies only y.
    EXPECT_EQ(make({})(0.5f), (vector2<double>{0, 0}));
    EXPECT_EQ(make({{0.3, 0.6}})(0.9f), (vector2<double>{double(0.9f), 0.6}));

    auto s = make({{0, 0}, {1, 2}, {2, 4}});
    s.set_range(0, 2);
    s.set_normalized_input(true);
    // The input 0.25 maps onto the range 0 to 2 as 0.5, where the line y = 2x gives 1.
    const auto r = s(0.25f);
    EXPECT_EQ(r.x, 0.5);
    EXPECT_NEAR(r.y, 1.0, 1e-12);
}

TEST(ConstrainedCubicSpline, MovedFromSplineStillEvaluatesItsPoints) {
    auto source = make({{0, 0}, {0.5, 0.8}, {1, 1}});
    const auto before = source(0.25f);
    const auto moved = std::move(source);
    EXPECT_EQ(moved(0.25f), before);
    // The source must still give the value it gave before the move, so a move may not leave it
    // with points it can no longer evaluate.
    EXPECT_EQ(source(0.25f), before);
}

TEST(ConstrainedCubicEvaluator, BitIdenticalToEvaluate) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> step(0.0, 0.25), value(-0.3, 1.3);
    std::uniform_real_distribution<float> where(-0.3f, 1.3f);

    std::vector<constrained_cubic_spline<double>> splines;
    splines.push_back(make({}));
    splines.push_back(make({{0.3, 0.6}}));
    splines.push_back(make({{0.2, 0.1}, {0.8, 0.9}}));
    splines.push_back(make({{-1.1, 0}, {0.1, 0.2}, {0.1, 0.3}, {0.6, -0.1}, {2.2, 0}}));  // a repeated x
    auto ranged = make({{-0.1, -0.1}, {0, 0}, {0.3, 0.45}, {1, 1}, {1.1, 1.1}});
    // These are the doubles nearest to the single-precision -0.1 and 1.1. They lie just outside
    // the end points, so inputs 0 and 1 fall a hair beyond the curve and take the path for outside
    // values.
    ranged.set_range(-0.10000000149011612, 1.100000023841858);
    ranged.set_normalized_input(true);
    splines.push_back(ranged);
    for (int k = 0; k < 30; ++k) {
        points p(3 + k);
        double at = -0.1;
        for (auto& pt : p) {
            // A step may be close to 0, which makes very narrow intervals, but x never falls.
            at += step(rng);
            pt = {at, value(rng)};
        }
        splines.push_back(make(p));
    }

    std::vector<float> inputs = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (int i = 0; i < 3000; ++i) inputs.push_back(where(rng));

    for (size_t si = 0; si < splines.size(); ++si) {
        const auto& s = splines[si];
        std::vector<float> here = inputs;
        // Rounding to float can put a probe just left or right of the point it came from, so both
        // sides must choose the same interval. The copy keeps one spline's points out of the next
        // one's inputs.
        for (const auto& pt : s.points()) here.push_back(static_cast<float>(pt.x));
        const constrained_cubic_evaluator e(s);
        // There is one set of coefficients per interval. The empty case is split off because
        // size() - 1 would wrap round to a huge unsigned number.
        ASSERT_EQ(e.coefficients().size(), s.points().empty() ? 0 : s.points().size() - 1);
        for (float x : here) {
            const auto want = s.evaluate(x), got = e(x);
            ASSERT_TRUE(same_bits(want.x, got.x) && same_bits(want.y, got.y))
                << "spline " << si << " at " << x << ": " << want.y << " vs " << got.y;
        }
    }
    EXPECT_EQ(constrained_cubic_evaluator{}(0.5f), (vector2<double>{0, 0}));
}

namespace {

// What the curve kernels write: the spline's value rounded to single precision.
float single(const constrained_cubic_spline<double>& s, float x) { return static_cast<float>(s.evaluate(x).y); }

std::vector<float> probes_for(const constrained_cubic_spline<double>& s, unsigned seed) {
    std::vector<float> knots;
    for (const auto& p : s.points()) knots.push_back(static_cast<float>(p.x));
    // A single point gives no span, so the probes then cover one unit from it: 0.3 is probed from
    // 0.3 to 1.3.
    const float lo = knots.empty() ? 0.0f : knots.front(), hi = knots.empty() ? 1.0f : knots.back();
    return spline_test::probes(knots, lo, hi > lo ? hi : lo + 1.0f, seed, 1500);
}

// The batch methods of the evaluator of `s` against s.evaluate rounded to single precision.
testing::AssertionResult batch_matches(const constrained_cubic_spline<double>& s, unsigned seed) {
    const std::vector<float> in = probes_for(s, seed);
    std::vector<float> want(in.size());
    for (size_t i = 0; i < in.size(); ++i) want[i] = single(s, in[i]);
    return spline_test::batch_matches(constrained_cubic_evaluator(s), in, want);
}

// A tool curve of n points at random steps, as the curve helper extends the user's points past
// 0 and 1.
points random_curve(std::mt19937& rng, int n) {
    // The steps are bounded by 1.2 / n, so n of them from -0.1 end at about 1.1 at the most. The
    // lower bound of 0.001 keeps x strictly rising, even for the 300 points used below.
    std::uniform_real_distribution<double> step(0.001, 1.2 / n), value(-0.3, 1.3);
    points p(n);
    double at = -0.1;
    // Braces fix the order of evaluation: the step is drawn before the value, so a seed yields the
    // same curve everywhere the distributions agree.
    for (auto& pt : p) pt = {at += step(rng), value(rng)};
    return p;
}

}  // namespace

TEST(ConstrainedCubicEvaluator, BatchMatchesEvaluateOnToolCurves) {
    struct Case {
        std::string name;
        points p;
        bool normalized = false;
    };
    // Each case aims at one way to pick the wrong interval or divide by a width of nothing. In the
    // single-precision case, 0.1 and 0.1 + 1e-12 are different doubles but the same float, so an
    // input on that float cannot tell them apart.
    std::vector<Case> cases = {
        {"no points", {}},
        {"one point", {{0.3, 0.6}}},
        {"two points", {{0.2, 0.1}, {0.8, 0.9}}},
        {"identity with its extensions", {{-0.1, -0.1}, {0, 0}, {1, 1}, {1.1, 1.1}}},
        {"master curve", {{-0.1, -0.12}, {0, 0}, {0.25, 0.2}, {0.5, 0.55}, {0.75, 0.8}, {1, 1}, {1.1, 1.08}}},
        {"hue curve over three periods",
         {{-1.1, 0}, {-0.95, 0.1}, {-0.4, -0.08}, {0.05, 0.1}, {0.6, -0.08}, {1.05, 0.1}, {1.6, -0.08}, {2.2, 0}}},
        {"a repeated x", {{-1.1, 0}, {0.1, 0.2}, {0.1, 0.3}, {0.6, -0.1}, {2.2, 0}}},
        {"x equal in single precision only", {{0, 0}, {0.1, 0.2}, {0.1 + 1e-12, 0.25}, {0.5, 0.4}, {1, 1}}},
        {"repeated last x", {{0, 0}, {0.5, 0.3}, {1, 1}, {1, 0.7}}},
        {"out of order", {{0, 0}, {0.7, 0.2}, {0.3, 0.5}, {1, 1}}},
        {"steep and flat", {{0, 0}, {1e-9, 1}, {0.5, 1}, {1, 0}}},
    };
    std::mt19937 rng(23);
    for (int n : {3, 5, 10, 40, 300})
        cases.push_back({"random, " + std::to_string(n) + " points", random_curve(rng, n)});
    cases.push_back({"random, normalised", random_curve(rng, 20), true});

    unsigned seed = 1;
    for (const Case& c : cases) {
        auto s = make(c.p);
        if (c.normalized) {
            s.set_range(-0.10000000149011612, 1.100000023841858);
            s.set_normalized_input(true);
        }
        // The seed follows the position in the list, so a case inserted in the middle changes the
        // probes of those after it.
        EXPECT_TRUE(batch_matches(s, seed++)) << c.name;
    }
}

TEST(ConstrainedCubicEvaluator, ThreeCurveBatchGivesEachChannelItsCurve) {
    std::mt19937 rng(29);
    const auto red = make(random_curve(rng, 6)), green = make(random_curve(rng, 30)), blue = make(random_curve(rng, 9));
    const auto unordered = make({{0, 0}, {0.7, 0.2}, {0.3, 0.5}, {1, 1}});
    // With every curve ready for the vector path, and with one that is not.
    for (const auto* third : {&blue, &unordered}) {
        const constrained_cubic_evaluator r(red), g(green), b(*third);
        const std::vector<float> in = probes_for(green, 31);
        // The subtraction is unsigned and relies on at least 12 probes; fewer would wrap round.
        const size_t pixels = in.size() / 4 - 3;
        std::vector<float> rgba(in.begin(), in.begin() + 4 * pixels);
        // The pixels are overwritten in place, so the untouched copy in `in` provides the inputs
        // for the wanted values.
        constrained_cubic_evaluator::evaluate_rgb(r, g, b, rgba.data(), pixels);
        for (size_t p = 0; p < pixels; ++p) {
            const float* x = &in[4 * p];
            // Alpha is expected back with its bits unchanged, whatever the three curves do.
            const float want[4] = {single(red, x[0]), single(green, x[1]), single(*third, x[2]), x[3]};
            for (int c = 0; c < 4; ++c)
                ASSERT_TRUE(spline_test::same_bits(rgba[4 * p + c], want[c])) << "pixel " << p << " channel " << c;
        }
    }
}
