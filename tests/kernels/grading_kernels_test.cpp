// Levels, lift-gamma-gain and the colour wheels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gpu/kernel_params.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;

TEST(GradingKernels, NeutralSettingsAreExactIdentities) {
    const struct {
        const char* kernel;
        std::shared_ptr<MTLBuffer> block;
    } cases[] = {
        {"ApplyLevels", buffer(LevelsParams{0.0f, 0.5f, 1.0f})},
        {"ApplyLiftGammaGain", buffer(LiftGammaGainParams{0.0f, 0.0f, 0.0f})},
        {"ApplyColorWheels", buffer(ColorWheelParams{1.0f, 0.0f, -2.0f, 0.0f, 3.0f, 0.0f})},
    };
    // Infinite components (blown-out scene light in float footage) come through as they are.
    const float inf = std::numeric_limits<float>::infinity();
    Pixels pixels = samplePixels();
    pixels.insert(pixels.end(), {{inf, -inf, 0.5f, 1.0f}, {-inf, 0.25f, inf, 1.0f}, {inf, inf, inf, 1.0f}});
    for (const auto& c : cases)
        for (MTLPixelFormat f : {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA16Float}) {
            const Pixels in = read(row(pixels, f));
            std::string error;
            EXPECT_TRUE(sameBits(apply(c.kernel, in, {c.block}, f, &error), in)) << c.kernel << " format " << f;
            EXPECT_EQ(error, "");
        }
}

TEST(GradingKernels, LevelsMapBlackMidAndWhitePoints) {
    const Pixels in{{0.1f, 0.3f, 0.9f, 1.0f}, {1.3f, -0.1f, 0.5f, 1.0f}};
    const Pixels out = apply("ApplyLevels", in, {buffer(LevelsParams{0.1f, 0.3f, 0.9f})});
    EXPECT_NEAR(out[0][0], 0.0f, 1e-6);
    EXPECT_NEAR(out[0][1], 0.5f, 1e-6);
    EXPECT_NEAR(out[0][2], 1.0f, 1e-6);
    EXPECT_GT(out[1][0], 1.0f) << "above the white point stays above 1";
    EXPECT_LT(out[1][1], 0.0f) << "below the black point stays below 0";
    // A linear stretch when the mid point sits half-way.
    const Pixels lin = apply("ApplyLevels", {{0.5f, 0.2f, 1.0f, 1.0f}}, {buffer(LevelsParams{0.2f, 0.6f, 1.0f})});
    EXPECT_NEAR(lin[0][0], 0.375f, 1e-6);
    EXPECT_NEAR(lin[0][1], 0.0f, 1e-6);
    // With the mid past half-way the same power goes on beyond the black and white points.
    const float p = float(std::log(0.5) / std::log(0.65));
    const Pixels steep = apply("ApplyLevels", {{2.0f, -0.5f, 0.3f, 1.0f}}, {buffer(LevelsParams{0.0f, 0.65f, 1.0f})});
    EXPECT_NEAR(steep[0][0], std::pow(2.0f, p), 1e-5);
    EXPECT_NEAR(steep[0][1], -std::pow(0.5f, p), 1e-6);
    EXPECT_NEAR(steep[0][2], std::pow(0.3f, p), 1e-6);
}

// Every position of the sliders, pushed values included, gives finite values bounded by those going
// in: black and white on one value give a hard step there; a mid on an end, or close to one, keeps
// the values within the range within 0 and 1 and those beyond it within their square (measured as
// x = (v - b) / (w - b)), where a power of thousands made them infinite.
TEST(GradingKernels, LevelsAtTheSlidersEndsAreFiniteAndBounded) {
    Pixels in = samplePixels();
    in.insert(in.end(), {{-1.08f, 1.02f, 1.2f, 1.0f}, {-3.0f, 5.0f, 0.97f, 1.0f}, {0.4f, 0.41f, 0.39f, 1.0f}});
    const struct {
        const char* what;
        LevelsParams levels;
    } cases[] = {
        {"white pushed onto black at 0", {0.0f, 0.5f, 0.0f}},
        {"black pushed onto white at 1", {1.0f, 0.5f, 1.0f}},
        {"all three on 0.4", {0.4f, 0.4f, 0.4f}},
        {"mid on white", {0.0f, 1.0f, 1.0f}},
        {"mid on black", {0.0f, 0.0f, 1.0f}},
        {"mid as close to white as a drag takes it", {0.0f, 0.99f, 1.0f}},
        {"mid beyond white", {0.2f, 1.0f, 0.8f}},
        {"black above white, mid on black", {1.0f, 1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double b = c.levels.black, w = c.levels.white;
        const Pixels out = apply("ApplyLevels", in, {buffer(c.levels)});
        ASSERT_EQ(out.size(), in.size());
        for (size_t i = 0; i < in.size(); ++i)
            for (int ch = 0; ch < 3; ++ch) {
                const float v = in[i][ch], y = out[i][ch];
                ASSERT_TRUE(std::isfinite(y)) << v << " gives " << y;
                if (b == w) {
                    EXPECT_EQ(y, v > b ? 1.0f : 0.0f) << v;
                } else {
                    const double x = (v - b) / (w - b);
                    EXPECT_LE(std::fabs(y), std::max(1.0, x * x) * (1 + 1e-5)) << v;
                }
            }
    }
}

TEST(GradingKernels, LiftGammaGainEachMoveTheirPartOfTheRange) {
    const Pixels in{{0.0f, 0.5f, 1.0f, 1.0f}};
    const Pixels lift = apply("ApplyLiftGammaGain", in, {buffer(LiftGammaGainParams{0.2f, 0.0f, 0.0f})});
    EXPECT_NEAR(lift[0][0], 0.1f, 1e-6) << "lift raises black";
    EXPECT_NEAR(lift[0][2], 1.0f, 1e-6) << "and leaves white";
    const Pixels gamma = apply("ApplyLiftGammaGain", in, {buffer(LiftGammaGainParams{0.0f, 0.25f, 0.0f})});
    EXPECT_EQ(gamma[0][0], 0.0f);
    EXPECT_NEAR(gamma[0][1], std::pow(0.5f, std::exp2(-0.5f)), 1e-6);
    EXPECT_GT(gamma[0][1], 0.5f) << "positive gamma brightens the mid-tones";
    EXPECT_NEAR(gamma[0][2], 1.0f, 1e-6);
    const Pixels gain = apply("ApplyLiftGammaGain", in, {buffer(LiftGammaGainParams{0.0f, 0.0f, -0.25f})});
    EXPECT_NEAR(gain[0][2], 0.75f, 1e-6);
    EXPECT_EQ(gain[0][0], 0.0f);
}

// The wheel hue that the control window shows up (knob at pi / 2) is red, left (pi) is
// yellow-green, down (-pi / 2) cyan, right (0) violet: pushing a grey towards it raises the
// channel of that colour and keeps luma.
TEST(GradingKernels, ColorWheelHuesMatchTheWheelPicture) {
    const float pi = float(M_PI);
    const Pixels grey{{0.5f, 0.5f, 0.5f, 1.0f}};
    const auto push = [&](float hue) {
        const Pixels out = apply("ApplyColorWheels", grey, {buffer(ColorWheelParams{0, 0, hue, 1.0f, 0, 0})});
        return std::array<float, 3>{out[0][0] - 0.5f, out[0][1] - 0.5f, out[0][2] - 0.5f};
    };
    const auto up = push(pi / 2);
    EXPECT_GT(up[0], 0.0f);
    EXPECT_LT(up[1], 0.0f);
    EXPECT_LT(up[2], 0.0f);
    const auto down = push(-pi / 2);
    EXPECT_LT(down[0], 0.0f);
    EXPECT_GT(down[1], 0.0f);
    EXPECT_GT(down[2], 0.0f);
    const auto right = push(0.0f);
    EXPECT_GT(right[2], 0.0f);
    EXPECT_GT(right[2], right[0]);
    EXPECT_LT(right[1], 0.0f);
    const auto left = push(pi);
    EXPECT_GT(left[1], 0.0f);
    EXPECT_LT(left[2], 0.0f);
    for (const auto& d : {up, down, right, left})
        EXPECT_NEAR(0.2126f * d[0] + 0.7152f * d[1] + 0.0722f * d[2], 0.0f, 1e-6);
}

TEST(GradingKernels, EachWheelActsOnItsTonalRange) {
    const Pixels in{{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {4.0f, 4.0f, 4.0f, 1.0f}};
    const Pixels shadows = apply("ApplyColorWheels", in, {buffer(ColorWheelParams{1.0f, 0.5f, 0, 0, 0, 0})});
    EXPECT_NE(shadows[0][0], 0.0f) << "black moves under the shadows wheel";
    EXPECT_EQ(shadows[1][0], 1.0f) << "white does not";
    const Pixels highs = apply("ApplyColorWheels", in, {buffer(ColorWheelParams{0, 0, 0, 0, 1.0f, 0.5f})});
    EXPECT_EQ(highs[0][1], 0.0f);
    EXPECT_NE(highs[1][1], 1.0f);
    EXPECT_NEAR(highs[2][1] - 4.0f, highs[1][1] - 1.0f, 1e-6) << "above 1 keeps the highlight push";
}

}  // namespace

namespace {

using namespace kernel_test;

// Settings that are not numbers (a broken project) must not crash or poison the frame where
// they have nothing to act on.
TEST(GradingKernels, SettingsThatAreNotNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Pixels in = samplePixels();
    EXPECT_TRUE(sameBits(apply("ApplyColorWheels", in, {buffer(ColorWheelParams{nan, 0.5f, 0, 0, nan, 1.0f})}), in));
    std::string error;
    apply("ApplyLevels", in, {buffer(LevelsParams{0.0f, nan, 1.0f})}, MTLPixelFormatRGBA32Float, &error);
    EXPECT_EQ(error, "");
    apply("ApplyLiftGammaGain", {{nan, 0.5f, -nan, 1.0f}}, {buffer(LiftGammaGainParams{0.0f, 0.3f, 0.0f})},
          MTLPixelFormatRGBA32Float, &error);
    EXPECT_EQ(error, "");
}

}  // namespace

namespace {

using namespace kernel_test;

// A tool that does not lift leaves no 0 x infinity behind: gain alone and gamma alone keep
// infinite components infinite.
TEST(GradingKernels, InfinitiesSurviveUnliftedSettings) {
    const float inf = std::numeric_limits<float>::infinity();
    const Pixels in{{inf, -inf, 0.5f, 1.0f}, {-inf, 0.25f, inf, 1.0f}, {inf, inf, inf, 1.0f}};
    const Pixels gained = apply("ApplyLiftGammaGain", in, {buffer(LiftGammaGainParams{0.0f, 0.0f, 0.5f})});
    const Pixels gammaOnly = apply("ApplyLiftGammaGain", in, {buffer(LiftGammaGainParams{0.0f, 0.2f, 0.0f})});
    for (size_t i = 0; i < in.size(); ++i)
        for (int c = 0; c < 3; ++c)
            if (std::isinf(in[i][c])) {
                EXPECT_EQ(gained[i][c], in[i][c]) << i << " " << c;
                EXPECT_EQ(gammaOnly[i][c], in[i][c]) << i << " " << c;
            }
}

}  // namespace
