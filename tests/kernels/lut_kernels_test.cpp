// The cube lookups of the frame (k2) and of the camera-match composition (k3), which must
// sample alike, and the row LUTs.

#include <gtest/gtest.h>

#include <cmath>

#include "gpu/kernel_params.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;

// Treats each channel differently, so swapped channels show up. Red and blue are non-linear, which
// makes interpolation between lattice points distinguishable from the function itself.
std::array<float, 3> warm(float r, float g, float b) { return {r * r, 0.5f * g + 0.25f, std::sqrt(b)}; }

TEST(LutKernels, IdentityCubeKeepsInRangeColours) {
    auto lut = cube(17, [](float r, float g, float b) { return std::array<float, 3>{r, g, b}; });
    // Trilinear interpolation reproduces a linear function, so even off-lattice colours must come
    // back. The alpha of 0.3 shows that alpha comes from the pixel and not from the cube, whose
    // texels hold 1.
    const Pixels in{{0.0f, 0.5f, 1.0f, 0.3f}, {0.123f, 0.777f, 0.4f, 1.0f}};
    auto t = row(in);
    ASSERT_EQ(run("Apply3dLUT", {{{0, t}, {1, t}, {2, lut}}, {}}, in.size(), 1), "");
    const Pixels out = read(t);
    for (size_t i = 0; i < in.size(); ++i)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(out[i][c], in[i][c], 1e-6);
}

TEST(LutKernels, LatticePointsExactAndBetweenThemTrilinear) {
    auto lut = cube(5, warm);
    // Lattice steps are 0.25, so the first pixel sits on indices 1, 2, 3. The second has red
    // midway between 0 and 0.25, giving 0.03125 where the function itself would give 0.015625. The
    // third lies outside and clamps to (0, 1, 0).
    const Pixels in{{0.25f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.0f, 0.0f, 1.0f}, {-1.0f, 2.0f, 0.0f, 1.0f}};
    auto t = row(in);
    ASSERT_EQ(run("Apply3dLUT", {{{0, t}, {1, t}, {2, lut}}, {}}, in.size(), 1), "");
    const Pixels out = read(t);
    const auto exact = warm(0.25f, 0.5f, 0.75f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[0][c], exact[c], 1e-6);
    EXPECT_NEAR(out[1][0], 0.5f * (0.0f + 0.0625f), 1e-6) << "half-way between two lattice points";
    const auto edge = warm(0.0f, 1.0f, 0.0f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[2][c], edge[c], 1e-6) << "outside the cube takes its edge";
}

TEST(LutKernels, TextureAndBufferLookupsAgree) {
    auto lut = cube(9, warm);
    Pixels pixels;
    // Red and blue run slightly past 1, so the comparison covers clamping at the cube's edge as
    // well.
    for (int i = 0; i < 100; ++i)
        pixels.push_back({std::fmod(i * 0.137f, 1.1f), std::fmod(i * 0.071f, 1.0f), std::fmod(i * 0.29f, 1.05f), 1.0f});
    auto t = row(pixels);
    ASSERT_EQ(run("Apply3dLUT", {{{0, t}, {1, t}, {2, lut}}, {}}, pixels.size(), 1), "");
    const Pixels viaTexture = read(t);

    // The same 100 colours as an image of 10 x 10 texels with a row pitch of 12.
    std::vector<float> texels(12 * 10 * 4, -7.0f);
    // Pixel 23 lands in row 2, column 3, at texel 2 * 12 + 3 = 27; columns 10 and 11 keep the -7
    // filler.
    for (int i = 0; i < 100; ++i)
        for (int c = 0; c < 4; ++c) texels[4 * ((i / 10) * 12 + i % 10) + c] = pixels[i][c];
    auto buf = buffer(texels);
    // The parameters are width 10, pitch 12, height 10 and cube size 9. One 64 x 16 group spans
    // more than the image, so threads also fall on the padding columns.
    ASSERT_EQ(run("Apply3dLUTBuffers", {{{0, lut}}, {{0, buf}, {1, buffer(BufferImageParams{10, 12, 10, 9})}}}, 10, 10,
                  {64, 16, 1}),
              "");
    const float* out = static_cast<const float*>(buf->contents());
    // Exact equality, with no tolerance: both kernels must produce identical floats.
    for (int i = 0; i < 100; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(out[4 * ((i / 10) * 12 + i % 10) + c], viaTexture[i][c]) << i;
    EXPECT_EQ(out[4 * 10], -7.0f) << "the pitch padding is left alone";
}

TEST(LutKernels, BufferLookupRefusesABufferShorterThanItsImage) {
    auto lut = cube(3, warm);
    // Holds 10 texels while the 4 x 3 image needs 12; the refusal must arrive as error text from
    // run.
    std::vector<float> texels(4 * 10);
    EXPECT_NE(
        run("Apply3dLUTBuffers", {{{0, lut}}, {{0, buffer(texels)}, {1, buffer(BufferImageParams{4, 4, 3, 3})}}}, 4, 3),
        "");
}

TEST(LutKernels, RowLutsCurveEachChannel) {
    auto dev = device();
    auto single = dev->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatR32Float, 3, 1, false));
    // Points sit at 0, 0.5 and 1, so 0.25 gives half of 0.8, which is 0.4, and 1.5 clamps to the
    // last entry.
    const float curve[3] = {0.0f, 0.8f, 1.0f};
    single->replaceRegion(MTLRegionMake2D(0, 0, 3, 1), 0, curve, 12);
    auto t = row({{0.25f, 0.5f, 1.5f, 1.0f}});
    ASSERT_EQ(run("Apply1dLUT", {{{0, t}, {1, t}, {2, single}}, {}}, 1, 1), "");
    Pixels out = read(t);
    EXPECT_NEAR(out[0][0], 0.4f, 1e-6);
    EXPECT_NEAR(out[0][1], 0.8f, 1e-6);
    EXPECT_NEAR(out[0][2], 1.0f, 1e-6);

    // Two texels span 0 to 1, with a separate ramp in each channel. An input of 0.5 gives half of
    // 1, 2 and 3, so outputs above 1 must survive.
    auto perChannel = row({{0, 0, 0, 0}, {1, 2, 3, 0}});
    auto u = row({{0.5f, 0.5f, 0.5f, 1.0f}});
    ASSERT_EQ(run("Apply2dLUT", {{{0, u}, {1, u}, {2, perChannel}}, {}}, 1, 1), "");
    out = read(u);
    EXPECT_NEAR(out[0][0], 0.5f, 1e-6);
    EXPECT_NEAR(out[0][1], 1.0f, 1e-6);
    EXPECT_NEAR(out[0][2], 1.5f, 1e-6);
}

}  // namespace
