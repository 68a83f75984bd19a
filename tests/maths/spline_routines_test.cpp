/*
 * Tests the free spline routines with hand-computed values: derivative estimation, evaluation of
 * the piecewise cubics, the single-interval evaluator and linear interpolation. Derivatives come
 * first, because the cubic evaluation takes them as input together with the points. Output buffers
 * start at values no correct result would have, so an entry left unwritten, or written when it
 * should not be, shows up. Bad arguments must print an exact message and change no output.
 */
#include "maths/spline_routines.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using math::chfev;
using math::spline_linear_val;
using math::spline_pchip_set;
using math::spline_pchip_val;

namespace {

// The three vectors have one entry per data point; d holds the expected derivatives.
struct DerivativeCase {
    const char* name;
    std::vector<double> x, f, d;
};

// The fill of -99 makes a derivative that the routine skipped fail its comparison instead of
// passing as a plausible 0.
std::vector<double> derivatives(const std::vector<double>& x, const std::vector<double>& f) {
    std::vector<double> d(x.size(), -99.0);
    spline_pchip_set(static_cast<int>(x.size()), x.data(), f.data(), d.data());
    return d;
}

}  // namespace

// In the convex case the secants are 1 and 2. The middle derivative is their harmonic mean, 2*1*2
// / 3 = 1.3333333, and the three-point end formula gives (3*1 - 2) / 2 = 0.5 and (3*2 - 1) / 2 =
// 2.5.
TEST(SplinePchipSet, ShapePreservingDerivatives) {
    const std::vector<DerivativeCase> cases = {
        // the end estimate -0.2 has the wrong sign and becomes 0
        {"rising then flattening", {0, 0.5, 1}, {0, 0.8, 1}, {2.2, 0.64, 0}},
        // a local maximum gets 0; the ends stay within three times the secant
        {"peak", {0, 1, 2}, {0, 1, 0}, {2, 0, -2}},
        {"convex", {0, 1, 2}, {0, 1, 3}, {0.5, 1.3333333, 2.5}},
        {"two points take the secant", {0.2, 0.8}, {0.1, 0.9}, {4.0 / 3.0, 4.0 / 3.0}},
    };
    for (const auto& c : cases) {
        const auto d = derivatives(c.x, c.f);
        for (size_t i = 0; i < c.d.size(); ++i) EXPECT_NEAR(d[i], c.d[i], 1e-7) << c.name << " point " << i;
    }
}

TEST(SplinePchipVal, InterpolatesAndExtrapolatesWithTheEndCubics) {
    const std::vector<double> x = {0, 1, 2}, f = {0, 1, 3}, d = derivatives(x, f);
    // The points are deliberately out of order, with -0.5 after 2.5, and end on the data points,
    // where the curve must return the data.
    const std::vector<double> xe = {0.5, 1.5, 2.5, -0.5, 0, 1, 2};
    // At 0.5 the cubic gives the mean of the end values plus an eighth of the derivative
    // difference: 0.5 + (0.5 - 1.3333333) / 8 = 0.3958333. At 2.5 the last cubic simply continues:
    // 1 + 0.375*1.3333333 + 1.125*2.5 = 4.3125.
    const std::vector<double> expected = {0.3958333, 1.8541667, 4.3125, -0.0625, 0, 1, 3};
    std::vector<double> fe(xe.size(), -99.0);
    spline_pchip_val(3, x.data(), f.data(), d.data(), static_cast<int>(xe.size()), xe.data(), fe.data());
    for (size_t i = 0; i < xe.size(); ++i) EXPECT_NEAR(fe[i], expected[i], 1e-7) << "at " << xe[i];
}

// Evaluating a batch must not depend on the order of its points, so each point is evaluated again
// on its own and the two results must be identical. The fixed seed makes a failure repeatable.
TEST(SplinePchipVal, EvaluationPointsInAnyOrderGiveTheirOwnValues) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.05, 1.0), value(-2.0, 2.0), where(-1.0, 8.0);
    std::vector<double> x(9), f(9);
    double at = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        // Steps of at least 0.05 keep x strictly increasing, which the routines insist on.
        at += step(rng);
        x[i] = at;
        f[i] = value(rng);
    }
    const auto d = derivatives(x, f);

    std::vector<double> xe(400);
    for (double& v : xe) v = where(rng);
    xe[10] = x[3];  // exactly on a data point, out of order
    std::vector<double> fe(xe.size(), -99.0);
    spline_pchip_val(9, x.data(), f.data(), d.data(), static_cast<int>(xe.size()), xe.data(), fe.data());

    for (size_t i = 0; i < xe.size(); ++i) {
        double alone = -99.0;
        spline_pchip_val(9, x.data(), f.data(), d.data(), 1, &xe[i], &alone);
        // Exact equality is intended: the same point should pick the same cubic whichever points
        // came before it.
        EXPECT_EQ(fe[i], alone) << "point " << i << " at " << xe[i];
    }
    EXPECT_EQ(fe[10], f[3]);
}

TEST(Chfev, CountsPointsOnEachSideOfTheInterval) {
    const double xe[] = {-0.5, 0.5, 1.5};
    double fe[3];
    // Starting at -1 shows that chfev sets both counts itself and does not add to what the caller
    // left there.
    int next[2] = {-1, -1};
    // values 0 and 1 with slope 1 at both ends: the straight line y = x
    ASSERT_EQ(chfev(0, 1, 0, 1, 1, 1, 3, xe, fe, next), 0);
    EXPECT_EQ(next[0], 1);
    EXPECT_EQ(next[1], 1);
    EXPECT_DOUBLE_EQ(fe[0], -0.5);
    EXPECT_DOUBLE_EQ(fe[1], 0.5);
    EXPECT_DOUBLE_EQ(fe[2], 1.5);
}

TEST(SplineRoutineErrors, ReportOnStandardOutputAndLeaveOutputsUntouched) {
    // The x values repeat at the second and third positions. Cases meant to fail for another
    // reason pass a count of 1 or 2, which keeps the repeated pair out of view and leaves one
    // error to report.
    const double x[] = {0, 1, 1, 2}, f[] = {0, 1, 2, 3}, d[] = {1, 1, 1, 1}, xe[] = {0.5};
    double out[4] = {-7, -7, -7, -7};
    int next[2] = {-7, -7};

    struct Case {
        const char* name;
        // The calls capture by reference, so all cases share the same output arrays; a case that
        // wrote to them would also make the later ones fail.
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"set, repeated x", [&] { spline_pchip_set(4, x, f, out); },
         "\nSPLINE_PCHIP_SET - Fatal error!\n  X array not strictly increasing.\n"},
        {"set, one point", [&] { spline_pchip_set(1, x, f, out); },
         "\nSPLINE_PCHIP_SET - Fatal error!\n  Number of data points less than 2.\n"},
        {"val, repeated x", [&] { spline_pchip_val(4, x, f, d, 1, xe, out); },
         "\nSPLINE_PCHIP_VAL - Fatal error!\n  X array not strictly increasing.\n"},
        {"val, one point", [&] { spline_pchip_val(1, x, f, d, 1, xe, out); },
         "\nSPLINE_PCHIP_VAL - Fatal error!\n  Number of data points less than 2.\n"},
        {"val, no evaluation points", [&] { spline_pchip_val(2, x, f, d, 0, xe, out); },
         "\nSPLINE_PCHIP_VAL - Fatal error!\n  Number of evaluation points less than 1.\n"},
        {"chfev, no evaluation points", [&] { EXPECT_EQ(chfev(0, 1, 0, 1, 1, 1, 0, xe, out, next), -1); },
         "\nCHFEV - Fatal error!\n  Number of evaluation points is less than 1.\n  NE = 0\n"},
        {"chfev, zero-length interval", [&] { EXPECT_EQ(chfev(1, 1, 0, 1, 1, 1, 1, xe, out, next), -2); },
         "\nCHFEV - Fatal error!\n  The interval [X1,X2] is of zero length.\n"},
    };
    for (const auto& c : cases) {
        // Capture starts anew for each case, so a message is compared only with the call that
        // printed it.
        testing::internal::CaptureStdout();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.name;
        for (double v : out) EXPECT_EQ(v, -7) << c.name;
        EXPECT_EQ(next[0], -7) << c.name;
        EXPECT_EQ(next[1], -7) << c.name;
    }
}

// The segment ends at the first interior point above t, or at the last point if there is none. The
// zero-width middle segment here is therefore never chosen: an input below 1 already stops at the
// first one.
TEST(SplineLinearVal, SegmentChoiceAndZeroWidthSegments) {
    const double xs[] = {0, 1, 1, 3}, ys[] = {0, 2, 5, 9};
    struct Case {
        double t, value, slope;
    };
    // clang-format off
    const Case cases[] = {
        {-1, -2, 2},   // below the second point: the first segment, extended
        {0.5, 1, 2},
        {1, 5, 2},     // t = 1 is not below xs[2] = 1: the last segment (1, 3)
        {2, 7, 2},
        {4, 11, 2},    // beyond the last point: the last segment, extended
    };
    // clang-format on
    for (const auto& c : cases) {
        double value = -99, slope = -99;
        spline_linear_val(4, xs, ys, c.t, &value, &slope);
        // For t = 4 the last segment has slope (9 - 5) / (3 - 1) = 2, giving 5 + 3*2 = 11.
        EXPECT_DOUBLE_EQ(value, c.value) << "t = " << c.t;
        EXPECT_DOUBLE_EQ(slope, c.slope) << "t = " << c.t;
    }
    // In the table x = {0, 1, 1}, t = 1.5 falls in the last segment, which has zero width:
    // its right-hand y, slope 0.
    const double xz[] = {0, 1, 1, 2}, yz[] = {0, 2, 5, 6};
    double value = -99, slope = -99;
    // The count of 3 leaves out the fourth point. With it, t = 1.5 would lie between (1, 5) and
    // (2, 6) and give 5.5 with slope 1; without it, the slope would be 3 / 0 unless zero width is
    // handled apart.
    spline_linear_val(3, xz, yz, 1.5, &value, &slope);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(slope, 0);
}
