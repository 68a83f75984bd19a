// Range conversions, exposure, matrices, white balance and saturation.

#include <gtest/gtest.h>

#include <cmath>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curve_conventions.h"
#include "gpu/kernel_params.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;

TEST(PointwiseKernels, NeutralSettingsAreExactIdentities) {
    const auto identity = math::matrix4<float>::identity();
    const struct {
        const char* kernel;
        std::vector<std::shared_ptr<MTLBuffer>> buffers;
    } cases[] = {
        {"ApplyExposure", {buffer(ExposureParams{0.0f, 0, {}, 0.0f})}},
        {"Apply4x4Matrix", {buffer(identity)}},
        {"ApplyWhiteBalance", {buffer(identity), buffer(identity), buffer(identity)}},
        {"ApplySaturation", {buffer(1.0f)}},
    };
    for (const auto& c : cases)
        for (MTLPixelFormat f : {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA16Float}) {
            // The pixels pass through a texture of format f before they serve as input, so
            // rounding to half precision has already happened. Without that, a value such as
            // 0.18f, which has no exact half, would differ at RGBA16Float even under a perfect
            // identity.
            const Pixels in = read(row(samplePixels(), f));
            std::string error;
            const Pixels out = apply(c.kernel, in, c.buffers, f, &error);
            EXPECT_EQ(error, "") << c.kernel;
            // sameBits lets 0 and -0 pass as equal; every other difference in bits fails, alpha
            // included.
            EXPECT_TRUE(sameBits(out, in)) << c.kernel << " format " << f;
        }
}

TEST(PointwiseKernels, RangeConversionsMapCode64And940) {
    // About 0.06256 and 0.91887, so full-range 0.5 lands halfway at about 0.49071.
    const float lo = 64.0f / 1023.0f, hi = 940.0f / 1023.0f;
    const Pixels full{{0.0f, 1.0f, 0.5f, 1.0f}, {-0.1f, 1.2f, 0.0f, 0.3f}};
    const Pixels legal = apply("FullToLimitedConversion", full, {});
    EXPECT_NEAR(legal[0][0], lo, 1e-7);
    EXPECT_NEAR(legal[0][1], hi, 1e-7);
    EXPECT_NEAR(legal[0][2], (lo + hi) / 2, 1e-7);
    EXPECT_EQ(legal[1][3], 0.3f) << "alpha untouched";
    // Nothing is clamped: -0.1 becomes 0.06256 - 0.1 * 0.85630, about -0.0231, and 1.2 becomes
    // about 1.0901. The way back below can only restore the second pixel because of this.
    EXPECT_LT(legal[1][0], lo) << "values below the range stay alive";
    EXPECT_GT(legal[1][1], hi);
    // Two conversions round twice, hence the wider tolerance than for one direction.
    const Pixels back = apply("LimitedToFullConversion", legal, {});
    for (size_t i = 0; i < full.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[i][c], full[i][c], 2e-7) << i << "," << c;
    // The same constants as the transfer curves' legal-range step.
    EXPECT_NEAR(legal[0][1], float(colorscience::gamma::legal_scale + colorscience::gamma::legal_offset), 1e-7);
}

TEST(PointwiseKernels, ExposureScalesLinearLightAndClipsOnlyWhenAsked) {
    const Pixels in{{0.18f, 0.5f, 2.0f, 1.0f}, {-0.1f, 0.0f, 1.0f, 0.25f}};
    // One stop doubles the light, which changes only the float's exponent, so the results can be
    // compared exactly. The clip level of 0 must be ignored while the flag is 0, or the positive
    // values would collapse to 0.
    const Pixels up = apply("ApplyExposure", in, {buffer(ExposureParams{1.0f, 0, {}, 0.0f})});
    EXPECT_EQ(up[0][0], 0.36f);
    EXPECT_EQ(up[0][2], 4.0f);
    EXPECT_EQ(up[1][0], -0.2f);
    EXPECT_EQ(up[1][3], 0.25f);
    // Minus two stops is a factor of 1/4: 2.0 becomes 0.5.
    const Pixels down = apply("ApplyExposure", in, {buffer(ExposureParams{-2.0f, 0, {}, 0.0f})});
    EXPECT_EQ(down[0][2], 0.5f);
    // The limit applies after the gain: 0.5 doubles to 1.0 and is cut to 0.8, while 0.18 ends at
    // 0.36, under the limit. It bounds from above only, so -0.2 stays.
    const Pixels clipped = apply("ApplyExposure", in, {buffer(ExposureParams{1.0f, 1, {}, 0.8f})});
    EXPECT_EQ(clipped[0][0], 0.36f);
    EXPECT_EQ(clipped[0][1], 0.8f);
    EXPECT_EQ(clipped[0][2], 0.8f);
    EXPECT_EQ(clipped[1][0], -0.2f);
}

TEST(PointwiseKernels, MatrixAgreesWithTheCpuProduct) {
    const auto& m = *colorscience::rgb_to_xyz_matrices().find(12);
    const Pixels in = samplePixels();
    const Pixels out = apply("Apply4x4Matrix", in, {buffer(m)});
    for (size_t i = 0; i < in.size(); ++i) {
        const auto xyz = m * math::vector3<float>{in[i][0], in[i][1], in[i][2]};
        // Exact equality ties the kernel to the rounding of the CPU product; adding the terms in
        // another order could change the last bit and fail here.
        EXPECT_EQ(out[i][0], xyz.x);
        EXPECT_EQ(out[i][1], xyz.y);
        EXPECT_EQ(out[i][2], xyz.z);
        EXPECT_EQ(out[i][3], in[i][3]);
    }
    // Rec.709 white maps to the D65 white at luminance 1.
    const Pixels white = apply("Apply4x4Matrix", {{1, 1, 1, 1}}, {buffer(m)});
    // White has equal channels, so each output is the sum of a matrix row; the second row must add
    // up to 1.
    EXPECT_NEAR(white[0][0], 0.9504285f, 1e-6);
    EXPECT_NEAR(white[0][1], 1.0f, 1e-6);
}

TEST(PointwiseKernels, WhiteBalanceAppliesTheThirdMatrixInXyz) {
    const auto camera = *colorscience::rgb_to_xyz_matrices().find(12);
    const auto wb = math::matrix4<float>::diagonal(1.1f, 1.0f, 0.8f);
    const Pixels out = apply("ApplyWhiteBalance", {{0.5f, 0.4f, 2.0f, 1.0f}},
                             {buffer(camera), buffer(math::matrix4<float>::inverse(camera)), buffer(wb)});
    // The wanted values are the pixel's channels scaled by the third matrix alone: 0.5 * 1.1 =
    // 0.55, 0.4 * 1 and 2.0 * 0.8 = 1.6.
    EXPECT_EQ(out[0][0], 0.55f);
    EXPECT_EQ(out[0][1], 0.4f);
    EXPECT_EQ(out[0][2], 1.6f);
    std::string error;
    // Only the first of the three matrices is bound; the failure comes back as text in error
    // instead of a result.
    apply("ApplyWhiteBalance", {{0, 0, 0, 1}}, {buffer(camera)}, MTLPixelFormatRGBA32Float, &error);
    EXPECT_NE(error, "") << "the white-balance matrix is missing";
}

TEST(PointwiseKernels, SaturationMovesAwayFromOrTowardsLuma) {
    const Pixels in{{0.9f, 0.2f, 0.1f, 1.0f}, {2.0f, 1.0f, -0.5f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f}};
    const Pixels grey = apply("ApplySaturation", in, {buffer(0.0f)});
    for (size_t i = 0; i < in.size(); ++i) {
        // The weights add up to 1, so a grey pixel's luma is its own value. The second pixel's
        // luma is about 1.104, which must survive unclamped.
        const float y = 0.2126f * in[i][0] + 0.7152f * in[i][1] + 0.0722f * in[i][2];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(grey[i][c], y, 1e-6);
    }
    const Pixels more = apply("ApplySaturation", in, {buffer(2.0f)});
    const float y0 = 0.2126f * 0.9f + 0.7152f * 0.2f + 0.0722f * 0.1f;
    // Saturation s gives y + s * (c - y). With y0 about 0.3416, red moves from 0.9 to about
    // 1.4584, past 1 without being cut.
    EXPECT_NEAR(more[0][0], 0.9f + (0.9f - y0), 1e-6);
    EXPECT_NEAR(more[2][1], 0.3f, 1e-6) << "grey has no saturation to scale";
}

}  // namespace
