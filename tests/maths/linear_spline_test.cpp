/*
 * Checks a curve of straight segments: its values, its handling of points, moves and swaps, and
 * the evaluator built from it for repeated use. The spline's own evaluate is tested first on small
 * tables and then serves as the reference, which the evaluator must match bit for bit, singly and
 * in batches. The larger tables are sampled from the camera transfer curves in both directions,
 * and smaller ones gather awkward spacings and values. Points must be set before an evaluator is
 * made from a spline, and random data uses fixed seeds.
 */
#include "maths/linear_spline.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "colour_science/transfer_curves.h"
#include "tests/maths/spline_probes.h"

using math::linear_spline;
using math::linear_spline_evaluator;
using math::vector2;

namespace {

using points = std::vector<vector2<float>>;

// Mapping is off unless asked for, the opposite of a new spline, so most tests pass x in the units
// of the points.
linear_spline<float> make(const points& p, bool normalized = false, vector2<float> range = {0, 1}) {
    linear_spline<float> s;
    s.set_points(p);
    s.set_range(range.x, range.y);
    s.set_normalized_input(normalized);
    return s;
}

// Works on the bit patterns, so a NaN result can match and 0 differs from -0.
bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

TEST(LinearSpline, NewSplineIsEmptyWithUnitRangeAndMappingOn) {
    const linear_spline<float> s;
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.range(), (vector2<float>{0, 1}));
    EXPECT_TRUE(s.normalized_input());
    // An empty spline returns 0 for x as well, not the input.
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
    // The two ends behave differently: below the first point y is held, while past the last one
    // the final segment runs on, so slope 2 from (1, 2) gives 4 at x = 2. A single point is
    // returned whole, its x replacing the input. In the normalised case 0.5 maps onto 2 to 4 as 3,
    // halfway up the segment.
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
        // The comparison with the written values allows a few units in the last place; the two
        // ways of calling the spline, checked below, must agree exactly.
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_EQ(s(c.x), r) << c.name;
    }
}

TEST(LinearSpline, SetPointsFillsTablesAndAcceptsItsOwnPoints) {
    linear_spline<float> s = make({{0, 1}, {0.5f, 2}, {1, 4}});
    // The argument refers to the spline's own storage, so set_points must not empty that storage
    // before it has read from it.
    EXPECT_EQ(s.set_points(s.points()), 3u);
    EXPECT_EQ(s.count(), 3u);
    EXPECT_EQ(s.xs(), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(s.ys(), (std::vector<double>{1, 2, 4}));
    // Halfway between (0.5, 2) and (1, 4).
    EXPECT_FLOAT_EQ(s(0.75f).y, 3.0f);

    // A shorter list must shrink the double tables too; entries left from the three old points
    // would no longer belong to any point.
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
    // Move assignment leaves its source in the same state as move construction: evaluating as
    // empty.
    EXPECT_EQ(moved(0.25f), (vector2<float>{0, 0}));
    EXPECT_EQ(assigned(0.25f), (vector2<float>{0.25f, 0.5f}));

    // Refilling a moved-from spline makes it whole again.
    moved.set_points(moved.points());
    // set_points rebuilds the double tables from the points the source kept, which is why a refill
    // is enough.
    EXPECT_EQ(moved(0.25f), (vector2<float>{0.25f, 0.5f}));

    const linear_spline<float> copy = assigned;
    // Unlike a move, a copy leaves both splines with full tables.
    EXPECT_EQ(copy.xs(), assigned.xs());
    EXPECT_EQ(copy(0.75f), assigned(0.75f));
}

// Taking points over and exchanging whole curves: what a loader uses to build each curve once.
TEST(LinearSpline, TakesPointsOverAndSwapsWholeCurves) {
    const points p = {{0.1f, 0.0f}, {0.5f, 0.25f}, {2.0f, 1.5f}};
    points given = p;
    // The address is noted before the move, because `given` must not be relied on afterwards;
    // finding it again in the spline proves that the buffer itself changed owner.
    const float* storage = &given[0].x;
    linear_spline<float> taken;
    EXPECT_EQ(taken.set_points(std::move(given)), 3u);
    EXPECT_EQ(&taken.points()[0].x, storage) << "the points are taken over, not copied";
    const linear_spline<float> copied = make(p, false, {0, 1});
    EXPECT_EQ(taken.xs(), copied.xs());
    EXPECT_EQ(taken.ys(), copied.ys());

    linear_spline<float> a = make(p, false, {0.1f, 2.0f});
    linear_spline<float> b = make({{0, 1}}, true, {3, 4});
    // The same check for the double tables, which would be costly to rebuild for a long curve.
    const double* tables = a.xs().data();
    a.swap(b);
    EXPECT_EQ(b.xs().data(), tables) << "the tables change hands, not copied";
    EXPECT_EQ(b.points(), p);
    EXPECT_EQ(b.count(), 3u);
    // Range and mapping flag must travel with the points; a curve paired with the other's range
    // would read its inputs on the wrong scale.
    EXPECT_EQ(b.range(), (vector2<float>{0.1f, 2.0f}));
    EXPECT_FALSE(b.normalized_input());
    EXPECT_EQ(b(1.0f), copied(1.0f));
    EXPECT_EQ(a.count(), 1u);
    EXPECT_EQ(a.range(), (vector2<float>{3, 4}));
    EXPECT_TRUE(a.normalized_input());
    EXPECT_EQ(a(0.5f), (vector2<float>{0, 1}));
}

TEST(LinearSplineEvaluator, BitIdenticalToEvaluate) {
    std::mt19937 rng(11);
    // Steps start at 0, so neighbouring points may nearly coincide, but x never falls in the
    // random tables.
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
        // Odd k switches mapping on, so each of the two table sizes is tried with it and without
        // it.
        splines.push_back(make(p, k % 2 == 1, {-0.1f, 1.3f}));
    }

    std::vector<float> inputs = {0.0f,
                                 1.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (int i = 0; i < 2000; ++i) inputs.push_back(where(rng));

    for (size_t si = 0; si < splines.size(); ++si) {
        const auto& s = splines[si];
        // A random table of 1024 points ends near x = 153 (1023 steps of about 0.15), far past the
        // general inputs of -0.5 to 1.5, so its own points are what reach most of its segments.
        // The list keeps growing, and later splines also face the points of earlier ones.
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

namespace {

// The evaluator of `s`, one input at a time and in batches, against s.evaluate, bit for bit.
testing::AssertionResult batch_matches(const linear_spline<float>& s, const std::vector<float>& in) {
    const linear_spline_evaluator e(s);
    std::vector<float> want(in.size());
    for (size_t i = 0; i < in.size(); ++i) want[i] = s.evaluate(in[i]).y;
    // Single calls are checked before batches, so a failure in the batch check means the
    // one-at-a-time path already agreed on these inputs.
    for (size_t i = 0; i < in.size(); ++i)
        if (!spline_test::same_bits(e(in[i]).y, want[i]))
            return testing::AssertionFailure()
                   << "operator() at x = " << in[i] << ": " << want[i] << " expected, " << e(in[i]).y << " given";
    return spline_test::batch_matches(e, in, want);
}

testing::AssertionResult batch_matches(const linear_spline<float>& s, unsigned seed) {
    std::vector<float> knots;
    for (const auto& p : s.points()) knots.push_back(p.x);
    float lo = knots.empty() ? 0.0f : knots.front(), hi = knots.empty() ? 1.0f : knots.back();
    // One point, points at a single x, or a first x not below the last leave no usable span, and
    // neither does a width that overflows, as from -max to max; the probes then cover -2 to 2.
    if (!std::isfinite(hi - lo) || hi <= lo) lo = -2.0f, hi = 2.0f;
    return batch_matches(s, spline_test::probes(knots, lo, hi, seed, 1000));
}

// A camera curve as packs hold it: the decoder sampled at n even code values, or its inverse,
// either every pair swapped (linear x that may repeat or fall back) or only the pairs whose
// linear value rises.
enum class direction { decode, inverse, rising_inverse };

// Needs n of at least 2, because the code value divides by n - 1.
linear_spline<float> camera_curve(colorscience::gamma::curve_function decode, int n, direction d) {
    points p;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the first code 0 and the last exactly 1, so both ends of the
        // curve are sampled.
        const float code = static_cast<float>(i) / static_cast<float>(n - 1);
        // The curve takes a colour; a grey one is passed and one channel of the result is read.
        const float linear = decode({code, code, code}, colorscience::data_range::full).x;
        if (d == direction::decode)
            p.push_back({code, linear});
        else if (d == direction::inverse || p.empty() || linear > p.back().x)
            p.push_back({linear, code});
    }
    // The range spans the table's first and last x, but with mapping off it has no effect on the
    // values.
    return make(p, false, {p.front().x, p.back().x});
}

}  // namespace

TEST(LinearSplineEvaluator, BatchMatchesEvaluateOnEveryCameraCurve) {
    const direction directions[] = {direction::decode, direction::inverse, direction::rising_inverse};
    for (int key = 0; key < colorscience::gamma::curve_map::key_limit; ++key) {
        const auto decode = colorscience::gamma::to_linear.find(key);
        // Keys without a curve are skipped, so the loop may run over the whole key range.
        if (!decode) continue;
        // Every curve at 1024 points; a log curve, a display curve and an HDR curve at 4096.
        const bool long_too = key == 2 || key == 17 || key == 31;
        for (int n : {1024, 4096}) {
            if (n == 4096 && !long_too) continue;
            for (direction d : directions) {
                const auto s = camera_curve(decode, n, d);
                const std::string what = "curve " + std::to_string(key) + ", " + std::to_string(n) +
                                         " points, direction " + std::to_string(static_cast<int>(d));
                // The direction is 0 to 2, so key * 10 + direction gives every pair its own seed;
                // both lengths of a curve share it.
                EXPECT_TRUE(batch_matches(s, static_cast<unsigned>(key * 10 + static_cast<int>(d)))) << what;
                // Matching values alone would not show that the index had been given up for a
                // slower search, so readiness is checked separately. Plain inverses are exempt
                // because their x may repeat or fall back; their results must still match.
                if (d != direction::inverse) {
                    EXPECT_TRUE(linear_spline_evaluator(s).index().ready()) << what;
                }
            }
        }
    }
}

TEST(LinearSplineEvaluator, BatchMatchesEvaluateOnAwkwardTables) {
    constexpr float big = std::numeric_limits<float>::max();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        points p;
        bool normalized = false;
        vector2<float> range = {0, 1};
    };
    // The cases cover each thing a lookup by x can trip over: segments of no width at either end
    // or inside, falling x, steps among the subnormal floats, and a width too large for a float.
    // An infinite y can turn into NaN during interpolation, which the comparison by bits can still
    // match.
    std::vector<Case> cases = {
        {"no points", {}},
        {"one point", {{0.3f, 0.7f}}},
        {"two points", {{0.1f, 0.2f}, {0.9f, 0.7f}}},
        {"two points at one x", {{0.5f, 0.2f}, {0.5f, 0.7f}}},
        {"three points", {{0, 1}, {0.25f, -2}, {1, 3}}},
        {"repeated x inside", {{0, 0}, {0.3f, 1}, {0.3f, 2}, {0.6f, 2.5f}, {1, 3}}},
        {"repeated first x", {{0, 5}, {0, 1}, {0.5f, 2}, {1, 3}}},
        {"repeated last x", {{0, 0}, {0.5f, 1}, {1, 2}, {1, 7}}},
        {"out of order", {{0, 0}, {0.7f, 2}, {0.3f, 5}, {1, 6}}},
        {"zero crossing and signed zeros", {{-1, -0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {1, 0.0f}}},
        {"normalised onto (-0.1, 1.3)", {{-0.1f, 0}, {0.4f, 0.7f}, {0.5f, 0.2f}, {1.3f, 1}}, true, {-0.1f, 1.3f}},
        {"an infinite y", {{0, 0}, {0.5f, inf}, {1, 1}}},
        {"slopes beyond the doubles", {{0, -big}, {1e-30f, big}, {1, 0}}},
        {"x at the float extremes", {{-big, 0}, {0, 1}, {big, 2}}},
        {"tiny steps", {{0, 0}, {1e-40f, 1}, {2e-40f, 2}, {1e-38f, 3}, {1, 4}}},
    };
    // A cluster of points sharing one bucket between even ones, and random tables.
    points cluster;
    for (int i = 0; i < 300; ++i) cluster.push_back({i / 299.0f, std::sin(i * 0.1f)});
    // Forty points lie within about 4e-6 of 0.5, while the even ones are about 0.0033 apart. The
    // float step there is about 6e-8, so the additions of 1e-7 still give distinct x.
    for (int k = 1; k <= 40; ++k) cluster.push_back({0.5f + k * 1e-7f, k * 0.01f});
    // The cluster was appended after x = 1; unsorted, the table would count as out of order and no
    // longer test a crowded bucket.
    std::sort(cluster.begin(), cluster.end(), [](auto a, auto b) { return a.x < b.x; });
    cases.push_back({"cluster", cluster});
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> step(0.0f, 0.3f), value(-1.0f, 4.0f);
    for (int n : {12, 64, 1000}) {
        points p(n);
        float at = -0.1f;
        for (auto& pt : p) pt = {at += step(rng), value(rng)};
        // Only the 64-point table is mapped; the other two ignore the range.
        cases.push_back({"random", p, n == 64, {-0.1f, 1.3f}});
    }
    unsigned seed = 1;
    // Every case draws its own probes through the running seed, which depends on the order of the
    // list.
    for (const Case& c : cases) EXPECT_TRUE(batch_matches(make(c.p, c.normalized, c.range), seed++)) << c.name;
}
