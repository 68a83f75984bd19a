// The camera-curve kernel against math::linear_spline<float>, the master and RGB curve kernels
// against math::constrained_cubic_spline<double>: bit for bit, inside, on and outside the points.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>

#include "colour_science/transfer_curves.h"
#include "gpu/kernel_params.h"
#include "kernels/curve_spline.h"
#include "maths/constrained_cubic_spline.h"
#include "maths/linear_spline.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;
using math::vector2;

// Inputs on, between, below and above the points.
Pixels probes() {
    Pixels p;
    // The hundredths run from -0.3 to 1.4, past both ends of the 0 to 1 curves and of the -0.1 and
    // 1.1 points that toolCurve adds, and they land on points such as 0.3 and 0.5. Green rises
    // half as fast and blue runs backwards, so the channels of a pixel rarely agree and a mixed-up
    // channel shows.
    for (int i = -30; i <= 140; ++i) {
        const float v = i / 100.0f;
        p.push_back({v, v * 0.5f + 0.1f, 1.0f - v, 1.0f});
    }
    p.push_back({0.25f, 0.5f, 0.75f, 1.0f});
    p.push_back({-3.0f, 7.0f, 1e-7f, 0.0f});
    return p;
}

std::vector<vector2<float>> logCurve() {  // a decoding curve with unequal steps
    std::vector<vector2<float>> pts;
    for (int i = 0; i <= 40; ++i) {
        const float x = i / 40.0f;
        // The y values go from 2^-9 - 0.002, just below zero, to 2^5 - 0.002, about 32, so the
        // slope differs in every segment although x advances evenly by 1/40.
        pts.push_back({x, std::exp2(x * 14.0f - 9.0f) - 0.002f});
    }
    // The copy of the point at x = 0.5 makes 42 points. probes() contains exactly 0.5, so the
    // zero-width segment, where a slope would divide by zero, is really looked up.
    pts.insert(pts.begin() + 20, pts[20]);  // a repeated x: a segment of zero width
    return pts;
}

TEST(CurveKernels, TransferFunctionEvaluatesAsTheLinearSpline) {
    const auto pts = logCurve();
    math::linear_spline<float> spline;
    spline.set_points(pts);
    spline.set_range(pts.front().x, pts.back().x);
    spline.set_normalized_input(false);
    const Pixels in = probes();
    std::string error;
    const Pixels out = apply("ApplyTransferFunction", in, {buffer(uint32_t(pts.size())), buffer(pts)},
                             MTLPixelFormatRGBA32Float, &error);
    // Stops here if the kernel reported an error, before its pixels are compared.
    ASSERT_EQ(error, "");
    for (size_t i = 0; i < in.size(); ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(out[i][c], spline.evaluate(in[i][c]).y) << in[i][c];
        EXPECT_EQ(out[i][3], in[i][3]);
    }
}

// A 4096-point camera curve both ways, over a row long enough for several runs and with a ragged
// end, in both float formats: each channel as the spline gives it, rounded to the format.
TEST(CurveKernels, TransferFunctionEvaluatesCameraCurvesAsTheLinearSplineInBothFloatFormats) {
    std::vector<vector2<float>> decode, encode;
    for (int i = 0; i < 4096; ++i) {
        const float cv = i / 4095.0f;
        const float lin = colorscience::gamma::logc_to_linear<float>({cv, cv, cv}, colorscience::data_range::full).x;
        decode.push_back({cv, lin});
        // The same pairs swapped: encode has linear light as its x, so its points are unevenly
        // spaced, while those of decode are even.
        encode.push_back({lin, cv});
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const auto* pts : {&decode, &encode}) {
        math::linear_spline<float> spline;
        spline.set_points(*pts);
        spline.set_normalized_input(false);
        const float lo = pts->front().x, hi = pts->back().x;
        Pixels in;
        for (int i = 0; i < 1700; ++i) {
            // u covers the curve's range from 5% below its start (i = 0) to about 8% above its end
            // (i = 1699: 1.133 - 0.05 = 1.083).
            const float u = lo + (hi - lo) * (i / 1500.0f - 0.05f);
            // Green sits exactly on a point and blue one float above a point, where choosing the
            // wrong neighbouring segment would show. The step of 7 spreads blue over the whole
            // curve, while green stays on the first 1700 points.
            in.push_back({u, pts->at(i % 4096).x, std::nextafter(pts->at((7 * i) % 4096).x, inf), i / 1700.0f});
        }
        in.push_back({nan, -inf, inf, 0.25f});
        // With these two extra pixels the row has 1702, which is 212 groups of eight and 6 left
        // over.
        in.push_back({-0.0f, std::numeric_limits<float>::denorm_min(), -1e30f, 1.0f});
        for (auto format : {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA16Float}) {
            const bool half = format == MTLPixelFormatRGBA16Float;
            // A half texture rounds twice, once when the input is stored and once when the result
            // is. In half, -1e30 becomes minus infinity and the smallest float denormal becomes
            // zero.
            const auto stored = [&](float v) { return half ? static_cast<float>(static_cast<_Float16>(v)) : v; };
            const Pixels out =
                apply("ApplyTransferFunction", in, {buffer(uint32_t(pts->size())), buffer(*pts)}, format);
            for (size_t i = 0; i < in.size(); ++i)
                for (int c = 0; c < 4; ++c) {
                    const float x = stored(in[i][c]);
                    // The spline must be given the input as the texture holds it, since rounding
                    // only the result would predict a different value. Alpha bypasses the curve.
                    const float want = c == 3 ? x : stored(spline.evaluate(x).y);
                    // Comparing bits lets a NaN match itself and tells -0 from +0, neither of
                    // which == does.
                    ASSERT_EQ(std::bit_cast<uint32_t>(out[i][c]), std::bit_cast<uint32_t>(want))
                        << (half ? "half" : "float") << " pixel " << i << " channel " << c << " x " << x;
                }
        }
    }
}

// Prepared camera curves are shared between dispatches: each dispatch must still see its own
// points, however little they differ from a curve prepared before.
TEST(CurveKernels, TransferFunctionFollowsEveryChangeOfItsPoints) {
    auto base = logCurve();
    auto nudged = base;
    // One point moves by a single float, the smallest change a shared curve could miss.
    nudged[17].y = std::nextafter(nudged[17].y, 1.0f);
    auto signed_zero = base;
    // The new x equals the old one under ==, differing only in the sign of zero.
    signed_zero[0] = {-0.0f, -0.0f};
    auto shorter = base;
    shorter.pop_back();
    const Pixels in = probes();
    // base and nudged come round again after other curves, so going back to an earlier curve is
    // checked as well as moving to a new one.
    for (const auto* pts : {&base, &nudged, &base, &signed_zero, &shorter, &nudged}) {
        math::linear_spline<float> spline;
        spline.set_points(*pts);
        spline.set_normalized_input(false);
        const Pixels out = apply("ApplyTransferFunction", in, {buffer(uint32_t(pts->size())), buffer(*pts)});
        for (size_t i = 0; i < in.size(); ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(std::bit_cast<uint32_t>(out[i][c]), std::bit_cast<uint32_t>(spline.evaluate(in[i][c]).y))
                    << "curve of " << pts->size() << " points at " << in[i][c];
    }
}

TEST(CurveKernels, CurveCacheHandsEachThreadTheCurveOfItsPoints) {
    hvk::curve_cache<math::linear_spline_evaluator> cache(3);
    std::vector<std::vector<vector2<float>>> curves;
    // Curve k passes through (0.5, 0.1k), so its value at 0.5 tells which curve was handed out.
    for (int k = 0; k < 6; ++k) curves.push_back({{0.0f, 0.0f}, {0.5f, 0.1f * k}, {1.0f, 1.0f}});
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed; the counts are read only after
    // the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // As 7 leaves 1 modulo 6, this is (i + t) % 6: each thread cycles through all six
                // curves, one ahead of the thread before it.
                const int k = (i * 7 + t) % 6;
                const auto e = cache.get(curves[k], hvk::camera_curve);
                if ((*e)(0.5f).y != 0.1f * k) ++wrong[t];
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(CurveKernels, TransferFunctionRefusesPointsPastItsBuffer) {
    const auto pts = logCurve();
    std::string error;
    // The count claims 43 points while the buffer holds 42; the kernel must report an error.
    apply("ApplyTransferFunction", probes(), {buffer(uint32_t(pts.size() + 1)), buffer(pts)}, MTLPixelFormatRGBA32Float,
          &error);
    EXPECT_NE(error, "");
}

// The master curve's points as the curve helper makes them: the user's points with a point
// before 0 and after 1 on the lines through the end pairs.
std::vector<vector2<float>> toolCurve(std::vector<vector2<float>> user) {
    // Needs at least two points, with different x in each end pair. The end points are copied
    // first because the insert below shifts the elements. For (0, 0.05) and (0.3, 0.25) the slope
    // is 0.667, giving about -0.017 at -0.1.
    const auto a = user[0], b = user[1];
    const auto y = user[user.size() - 1], z = user[user.size() - 2];
    user.insert(user.begin(), {-0.1f, (b.y - a.y) / (b.x - a.x) * (-0.1f - a.x) + a.y});
    user.push_back({1.1f, (y.y - z.y) / (y.x - z.x) * (1.1f - z.x) + z.y});
    return user;
}

float cpu(const std::vector<vector2<float>>& pts, float x) {
    std::vector<vector2<double>> wide;
    // The points are widened and the curve is evaluated in double, with one rounding to float at
    // the end; a float spline could differ in the last bit.
    for (const auto& p : pts) wide.push_back({p.x, p.y});
    math::constrained_cubic_spline<double> s;
    s.set_points(wide);
    s.set_normalized_input(false);
    return static_cast<float>(s.evaluate(x).y);
}

TEST(CurveKernels, MasterCurveEvaluatesAsTheConstrainedCubicSpline) {
    const auto pts = toolCurve({{0.0f, 0.05f}, {0.3f, 0.25f}, {0.5f, 0.6f}, {0.8f, 0.75f}, {1.0f, 1.0f}});
    const Pixels in = probes();
    const Pixels out = apply("ApplyYRGBCurve", in, {buffer(uint32_t(pts.size())), buffer(pts)});
    for (size_t i = 0; i < in.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(out[i][c], cpu(pts, in[i][c])) << in[i][c];
}

TEST(CurveKernels, DefaultCurveIsTheIdentityLine) {
    // The added points are (-0.1, -0.1) and (1.1, 1.1), so all four lie on y = x; the tolerance
    // leaves room for rounding.
    const auto pts = toolCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    const Pixels in{{0.0f, 0.5f, 1.0f, 1.0f}, {0.25f, 0.75f, 0.125f, 1.0f}};
    const Pixels out = apply("ApplyYRGBCurve", in, {buffer(uint32_t(pts.size())), buffer(pts)});
    for (size_t i = 0; i < in.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[i][c], in[i][c], 1e-7);
}

TEST(CurveKernels, RgbCurvesGiveEachChannelItsOwnCurve) {
    // With the added end points the curves have 5, 4 and 6 points, so a count or buffer used for
    // the wrong channel changes the result.
    const auto red = toolCurve({{0.0f, 0.0f}, {0.5f, 0.7f}, {1.0f, 1.0f}});
    const auto green = toolCurve({{0.0f, 0.1f}, {1.0f, 0.9f}});
    const auto blue = toolCurve({{0.0f, 0.0f}, {0.2f, 0.1f}, {0.6f, 0.3f}, {1.0f, 1.0f}});
    const Pixels in = probes();
    const Pixels out =
        apply("ApplyRGBCurves", in,
              {buffer(CurveCountParams{uint32_t(red.size()), uint32_t(green.size()), uint32_t(blue.size())}),
               buffer(red), buffer(green), buffer(blue)});
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(out[i][0], cpu(red, in[i][0]));
        EXPECT_EQ(out[i][1], cpu(green, in[i][1]));
        EXPECT_EQ(out[i][2], cpu(blue, in[i][2]));
    }
}

}  // namespace
