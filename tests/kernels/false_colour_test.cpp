// The false-colour displays: middle grey marked, temperature and tint by direction, skin tones
// in their exposure band, everything else grey of its own luminance; encoded for the project.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "gpu/kernel_params.h"
#include "kernels/curve_table.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;
using math::vector3;

// Camera code values that are linear already (a straight cv_to_lin), Rec.709 primaries, and a
// Rec.709 project with a linear read-out: decoding the display with the Rec.709 curve gives back
// the display's linear colour.
Pixels show(const char* kernel, const Pixels& linear) {
    const std::vector<math::vector2<float>> straight{{0.0f, 0.0f}, {1.0f, 1.0f}};
    const auto toXyz = *colorscience::rgb_to_xyz_matrices().find(12);
    std::string error;
    Pixels out = apply(kernel, linear, {buffer(FalseColorParams{2, 12, 17}), buffer(straight), buffer(toXyz)},
                       MTLPixelFormatRGBA32Float, &error);
    EXPECT_EQ(error, "") << kernel;
    for (auto& p : out) {
        const auto lin = colorscience::gamma::rec709_to_linear(vector3<float>{p[0], p[1], p[2]}, 0);
        p = {lin.x, lin.y, lin.z, p[3]};
    }
    return out;
}

TEST(FalseColourKernels, MiddleGreyMarkedOthersGrey) {
    const Pixels out =
        show("ApplyMiddleGreyFalseColor", {{0.18f, 0.18f, 0.18f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.6f, 0.2f, 0.1f, 1}});
    EXPECT_GT(out[0][1], out[0][0] + 0.2f) << "18% grey shows green";
    EXPECT_NEAR(out[1][0], 0.5f, 1e-3);
    EXPECT_NEAR(out[1][1], 0.5f, 1e-3);
    const float y = 0.2126f * 0.6f + 0.7152f * 0.2f + 0.0722f * 0.1f;
    EXPECT_NEAR(out[2][0], y, 1e-3) << "a colour reads as its luminance";
    EXPECT_NEAR(out[2][2], y, 1e-3);
}

TEST(FalseColourKernels, TemperatureAndTintShowTheirDirection) {
    const Pixels in{{0.5f, 0.5f, 0.5f, 1},
                    {0.6f, 0.5f, 0.35f, 1},
                    {0.35f, 0.45f, 0.65f, 1},
                    {0.4f, 0.6f, 0.4f, 1},
                    {0.6f, 0.4f, 0.6f, 1}};
    const Pixels t = show("ApplyTempFalseColor", in);
    EXPECT_NEAR(t[0][0], 0.5f, 1e-3) << "neutral stays grey";
    EXPECT_NEAR(t[0][2], 0.5f, 1e-3);
    EXPECT_GT(t[1][0], t[1][2]) << "warm shows amber";
    EXPECT_GT(t[2][2], t[2][0]) << "cool shows blue";
    const Pixels g = show("ApplyTintFalseColor", in);
    EXPECT_NEAR(g[0][1], 0.5f, 1e-3);
    EXPECT_GT(g[3][1], g[3][0]) << "green shows green";
    EXPECT_GT(g[4][0], g[4][1]) << "magenta shows magenta";
}

// What a display shows is encoded with the project's transfer curve through its table (within
// CurveTable::kBoundSteps floats of the curve function): a pixel left grey has each channel at
// the table's encoding of its luminance.
TEST(FalseColourKernels, GreyIsEncodedWithTheProjectCurve) {
    const std::vector<math::vector2<float>> straight{{0.0f, 0.0f}, {1.0f, 1.0f}};
    const auto toXyz = *colorscience::rgb_to_xyz_matrices().find(12);
    Pixels in;
    for (int i = 0; i <= 20; ++i) in.push_back({i / 20.0f, i / 20.0f, i / 20.0f, 1});
    in.push_back({0.6f, 0.2f, 0.1f, 1});
    in.push_back({0.05f, 0.3f, 0.9f, 1});
    for (int32_t transfer : {17, 2, 24, 31, 36}) {
        std::string error;
        const Pixels out = apply("ApplyMiddleGreyFalseColor", in,
                                 {buffer(FalseColorParams{2, 12, transfer}), buffer(straight), buffer(toXyz)},
                                 MTLPixelFormatRGBA32Float, &error);
        ASSERT_EQ(error, "");
        const auto& encode = *hvk::CurveTable::encoder(transfer, colorscience::data_range::full);
        for (size_t i = 0; i < in.size(); ++i) {
            const float y = (toXyz * vector3<float>{in[i][0], in[i][1], in[i][2]}).y;
            if (y > 0.18f * 0.7937005f && y < 0.18f * 1.2599210f) continue;  // marked green
            const float cpu = colorscience::gamma::from_linear.find(transfer)(vector3<float>{y, y, y}, 0).x;
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(out[i][c], encode(y)) << transfer << " pixel " << i;
                EXPECT_LE(hvk::CurveTable::float_steps(out[i][c], cpu), hvk::CurveTable::kBoundSteps)
                    << transfer << " pixel " << i;
            }
        }
    }
}

// A row works eight pixels at a time in vector registers, an image seven pixels wide one pixel
// at a time: both give the same bits for every display, on colours spread over every display's
// bands and edges (skin-tone wedge, exposure bands, black, out of range, non-finite).
TEST(FalseColourKernels, EightPixelsAtOnceAsOneAtATime) {
    const std::vector<math::vector2<float>> straight{{0.0f, 0.0f}, {1.0f, 1.0f}};
    const auto toXyz = *colorscience::rgb_to_xyz_matrices().find(12);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> level(-0.1f, 1.2f), tilt(0.5f, 1.5f);
    Pixels in;
    for (int i = 0; i < 7 * 150; ++i) {
        const float y = level(random);
        in.push_back({y * tilt(random), y * tilt(random), y * tilt(random), float(i % 3)});
        if (i % 11 == 0) in.back()[i % 3] = i % 2 ? NAN : 0.0f;
        if (i % 13 == 0) in.back() = {0.62f * y * 2, 0.40f * y * 2, 0.30f * y * 2, 1.0f};  // skin
    }
    for (const char* kernel :
         {"ApplyMiddleGreyFalseColor", "ApplySkinToneFalseColor", "ApplyTempFalseColor", "ApplyTintFalseColor"})
        for (int32_t transfer : {17, 2}) {
            const Bindings common{
                {}, {{0, buffer(FalseColorParams{2, 12, transfer})}, {1, buffer(straight)}, {2, buffer(toXyz)}}};
            auto wide = row(in), narrow = image(in, 7, in.size() / 7);
            Bindings a = common, b = common;
            a.textures = {{0, wide}, {1, wide}};
            b.textures = {{0, narrow}, {1, narrow}};
            ASSERT_EQ(run(kernel, a, in.size(), 1), "");
            ASSERT_EQ(run(kernel, b, 7, in.size() / 7), "");
            EXPECT_TRUE(sameBits(read(wide), read(narrow))) << kernel << " " << transfer;
        }
}

TEST(FalseColourKernels, SkinToneOnlyInItsExposureBand) {
    const Pixels in{{0.62f, 0.40f, 0.30f, 1}, {0.062f, 0.040f, 0.030f, 1}, {0.3f, 0.45f, 0.62f, 1}};
    const Pixels out = show("ApplySkinToneFalseColor", in);
    EXPECT_GT(out[0][0], out[0][1] + 0.2f) << "well-exposed skin is marked";
    EXPECT_NEAR(out[1][0], out[1][1], 1e-4) << "dark skin is shown grey";
    EXPECT_NEAR(out[2][0], out[2][2], 1e-4) << "blue is not skin";
}

}  // namespace
