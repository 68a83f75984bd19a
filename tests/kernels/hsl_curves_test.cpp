// The HSL curves: neutral curves are the identity; a curve point at a hue changes colours of that
// hue and leaves greys and distant hues alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "colour_science/pixel_matrices.h"
#include "gpu/kernel_params.h"
#include "maths/vector2.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;
using math::vector2;

// A curve over hue as the curve helper makes it from stored points (x = hue + 0.1).
std::vector<vector2<float>> hslCurve(const std::vector<vector2<double>>& stored) {
    std::vector<vector2<double>> pts;
    for (const auto& p : stored) {
        double a = p.x - 0.1;
        if (a < 0) a += 1.0;
        pts.push_back({a - 1, p.y});
        pts.push_back({a, p.y});
        pts.push_back({a + 1, p.y});
    }
    pts.push_back({-1.1, 0.0});
    pts.push_back({2.2, 0.0});
    std::sort(pts.begin(), pts.end(), [](auto l, auto r) { return l.x < r.x; });
    std::vector<vector2<float>> out;
    for (const auto& p : pts) out.push_back({float(p.x), float(p.y)});
    return out;
}

Pixels run(const Pixels& in, const std::vector<vector2<float>>& hue, const std::vector<vector2<float>>& sat,
           const std::vector<vector2<float>>& light) {
    const auto flat = hslCurve({});
    const auto& h = hue.empty() ? flat : hue;
    const auto& s = sat.empty() ? flat : sat;
    const auto& l = light.empty() ? flat : light;
    std::string error;
    Pixels out = apply("ApplyHSLCurves", in,
                       {buffer(h), buffer(s), buffer(l),
                        buffer(CurveCountParams{uint32_t(h.size()), uint32_t(s.size()), uint32_t(l.size())})},
                       MTLPixelFormatRGBA32Float, &error);
    EXPECT_EQ(error, "");
    return out;
}

TEST(HslCurvesKernel, NeutralCurvesAreTheIdentity) {
    const Pixels in = samplePixels();
    EXPECT_TRUE(sameBits(run(in, {}, {}, {}), in));
    // Points at zero height are neutral too.
    const auto zero = hslCurve({{0.1, 0.0}, {0.5, 0.0}});
    EXPECT_TRUE(sameBits(run(in, zero, zero, zero), in));
}

TEST(HslCurvesKernel, SaturationPointAtRedChangesRedNotBlueNorGrey) {
    // Red at the top (factor 1.5), blue and green held at neutral.
    const auto boost = hslCurve({{0.1, 0.25}, {0.1 + 1.0 / 3.0, 0.0}, {0.1 + 2.0 / 3.0, 0.0}});
    const Pixels in{{0.8f, 0.3f, 0.3f, 1.0f}, {0.3f, 0.3f, 0.8f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}};
    const Pixels out = run(in, {}, boost, {});
    double want[3] = {0.8, 0.3, 0.3};
    double m[9];
    colorscience::identmat(m);
    colorscience::saturatemat(m, 1.5);
    double r = want[0] * m[0] + want[1] * m[3] + want[2] * m[6];
    EXPECT_NEAR(out[0][0], r, 1e-4) << "red saturated by 1.5 about its luma";
    EXPECT_EQ(out[2][0], 0.4f) << "grey has no hue";
    EXPECT_NEAR(out[1][2], 0.8f, 1e-4) << "blue sits on a neutral point";
}

TEST(HslCurvesKernel, HueRotationKeepsLuma) {
    const auto turn = hslCurve({{0.1, 0.1}, {0.43, 0.1}, {0.77, 0.1}});
    const Pixels in{{0.9f, 0.2f, 0.1f, 1.0f}, {0.1f, 0.7f, 0.3f, 1.0f}};
    const Pixels out = run(in, turn, {}, {});
    for (size_t i = 0; i < in.size(); ++i) {
        const float y0 = 0.2126f * in[i][0] + 0.7152f * in[i][1] + 0.0722f * in[i][2];
        const float y1 = 0.2126f * out[i][0] + 0.7152f * out[i][1] + 0.0722f * out[i][2];
        EXPECT_NEAR(y1, y0, 1e-4);
        EXPECT_GT(std::fabs(out[i][0] - in[i][0]) + std::fabs(out[i][2] - in[i][2]), 0.01f);
    }
}

TEST(HslCurvesKernel, LightnessPointScalesItsHue) {
    const auto up = hslCurve({{0.1 + 1.0 / 3.0, 0.125}});  // green, factor 1.25
    const Pixels in{{0.1f, 0.6f, 0.1f, 1.0f}, {2.0f, 4.0f, 2.0f, 1.0f}};
    const Pixels out = run(in, {}, {}, up);
    EXPECT_NEAR(out[0][1], 0.75f, 1e-3);
    EXPECT_NEAR(out[1][1], 5.0f, 1e-2) << "values above 1 stay alive";
}

// Tables are kept between dispatches: the same points in another curve, or curves that change
// and change back, must each get their own table.
TEST(HslCurvesKernel, KeptTablesFollowTheCurvesOfEachDispatch) {
    const auto boost = hslCurve({{0.1, 0.25}, {0.1 + 1.0 / 3.0, 0.0}, {0.1 + 2.0 / 3.0, 0.0}});
    const Pixels in{{0.8f, 0.3f, 0.3f, 1.0f}, {0.2f, 0.5f, 0.9f, 1.0f}};
    const Pixels asSaturation = run(in, {}, boost, {});
    const Pixels asLightness = run(in, {}, {}, boost);
    EXPECT_NEAR(asLightness[0][0], 0.8f * 1.5f, 1e-4) << "red lightened by 1.5";
    EXPECT_FALSE(sameBits(asSaturation, asLightness));
    EXPECT_TRUE(sameBits(run(in, {}, boost, {}), asSaturation));
    EXPECT_TRUE(sameBits(run(in, {}, {}, {}), in));
}

}  // namespace
