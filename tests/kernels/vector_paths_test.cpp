// Kernels that work on eight pixels at a time must give, bit for bit, what they give one pixel
// at a time. A row of pixels runs through the eight-wide path (with a part-filled group at its
// end); the same pixels as a column one texel wide run through the single-pixel path.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "colour_science/colour_tables.h"
#include "gpu/kernel_params.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;

// Colours over the whole float range and around [0, 1], with zeros of both signs, subnormals,
// infinities and NaN on every channel, alpha included.
Pixels awkwardPixels() {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = {0.0f, -0.0f,    1.0f,  0.5f,   -0.25f, 1e-40f, -1e-40f, 1e-8f,
                              7.5f, 65504.0f, 1e30f, -1e30f, inf,    -inf,   nan};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> near(-0.5f, 1.5f);
    std::uniform_int_distribution<uint32_t> bits;
    Pixels p = samplePixels();
    for (float s : specials)
        for (int c = 0; c < 4; ++c) {
            std::array<float, 4> px{near(random), near(random), near(random), 1.0f};
            px[c] = s;
            p.push_back(px);
        }
    for (int i = 0; i < 150; ++i) p.push_back({near(random), near(random), near(random), near(random)});
    for (int i = 0; i < 50; ++i) {
        std::array<float, 4> px;
        for (float& v : px) {
            const uint32_t b = bits(random);
            std::memcpy(&v, &b, 4);
        }
        p.push_back(px);
    }
    p.push_back({0.2f, 0.4f, 0.6f, 1.0f});  // not a whole number of groups of eight
    return p;
}

TEST(VectorPaths, EightAtATimeMatchesOneAtATime) {
    const auto m709 = *colorscience::rgb_to_xyz_matrices().find(12);
    auto curve = device()->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatR32Float, 33, 1, false));
    std::vector<float> samples(33 * 4);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sqrt(float(i) / 131.0f) - 0.1f * float(i % 4);
    curve->replaceRegion(MTLRegionMake2D(0, 0, 33, 1), 0, samples.data(), 33 * 4);
    auto curves = device()->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA32Float, 33, 1, false));
    curves->replaceRegion(MTLRegionMake2D(0, 0, 33, 1), 0, samples.data(), 33 * 16);
    // Curves over hue as the curve helper hands them over: two points repeated over three hue
    // periods, between anchors.
    std::vector<float> hueCurve{-1.1f, 0.0f,   -0.95f, 0.1f, -0.4f, -0.08f, 0.05f, 0.1f,
                                0.6f,  -0.08f, 1.05f,  0.1f, 1.6f,  -0.08f, 2.2f,  0.0f};
    std::vector<float> lightCurve = hueCurve;
    for (size_t i = 1; i < lightCurve.size(); i += 2) lightCurve[i] *= -2.0f;
    const uint32_t points = uint32_t(hueCurve.size() / 2);
    auto lattice = cube(9, [](float r, float g, float b) {
        return std::array<float, 3>{r * g, std::sqrt(b), 1.0f - r};
    });
    const struct {
        const char* kernel;
        std::vector<std::shared_ptr<MTLBuffer>> buffers;
        std::shared_ptr<MTLTexture> table = nullptr;  // texture 2
    } cases[] = {
        {"Apply1dLUT", {}, curve},
        {"Apply2dLUT", {}, curves},
        {"Apply3dLUT", {}, lattice},
        {"Swizzle", {}},
        {"FullToLimitedConversion", {}},
        {"LimitedToFullConversion", {}},
        {"ApplyExposure", {buffer(ExposureParams{0.7f, 0, {}, 0.0f})}},
        {"ApplyExposure", {buffer(ExposureParams{-1.3f, 1, {}, 0.9f})}},
        {"Apply4x4Matrix", {buffer(m709)}},
        {"ApplyWhiteBalance", {buffer(m709), buffer(m709), buffer(m709)}},
        {"ApplySaturation", {buffer(SaturationParams{1.4f})}},
        {"ApplySaturation", {buffer(SaturationParams{0.0f})}},
        {"ApplyColorWheels", {buffer(ColorWheelParams{0.3f, 0.4f, 2.0f, 0.2f, -1.0f, 0.6f})}},
        {"ApplyLiftGammaGain", {buffer(LiftGammaGainParams{0.05f, 0.1f, -0.05f})}},
        {"ApplyHSLCurves",
         {buffer(hueCurve), buffer(hueCurve), buffer(lightCurve), buffer(CurveCountParams{points, points, points})}},
        {"ApplyLevels", {buffer(LevelsParams{0.05f, 0.45f, 0.95f})}},
        {"ApplyLevels", {buffer(LevelsParams{0.05f, 0.94f, 0.95f})}},  // steeper beyond the range than allowed
        {"ApplyLevels", {buffer(LevelsParams{0.4f, 0.5f, 0.4f})}},     // the range collapsed: a step
    };
    const Pixels in = awkwardPixels();
    for (const auto& c : cases) {
        const auto runOver = [&](NSUInteger w, NSUInteger h) {
            auto t = image(in, w, h);
            Bindings b{{{0, t}, {1, t}}, {}};
            if (c.table) b.textures.push_back({2, c.table});
            for (size_t i = 0; i < c.buffers.size(); ++i) b.buffers.push_back({i, c.buffers[i]});
            EXPECT_EQ(run(c.kernel, b, w, h), "") << c.kernel;
            return read(t);
        };
        const Pixels asRow = runOver(in.size(), 1), asColumn = runOver(1, in.size());
        for (size_t i = 0; i < in.size(); ++i)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ(std::memcmp(&asRow[i][ch], &asColumn[i][ch], 4), 0)
                    << c.kernel << " pixel " << i << " channel " << ch << ": " << asRow[i][ch] << " vs "
                    << asColumn[i][ch] << " from (" << in[i][0] << ", " << in[i][1] << ", " << in[i][2] << ", "
                    << in[i][3] << ")";
    }
}

}  // namespace
