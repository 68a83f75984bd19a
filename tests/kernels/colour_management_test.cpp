// The colour-management kernels against the CPU's transfer curves and colour tables, and the
// output transform.

#include <gtest/gtest.h>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "maths/linear_spline.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;
using math::vector3;
namespace gamma = colorscience::gamma;

struct ColorConversionParams {
    int32_t fromGamut, toGamut, fromTransfer, toTransfer;
};
struct ViewTransformParams {
    uint32_t count;
    int32_t gamut, transfer;
};

vector3<float> cpuConvert(const ColorConversionParams& p, vector3<float> v) {
    v = gamma::to_linear.find(p.fromTransfer)(v, colorscience::data_range::full);
    if (p.fromGamut != p.toGamut) {
        auto m = *colorscience::xyz_to_rgb_matrices().find(p.toGamut);
        m *= *colorscience::rgb_to_xyz_matrices().find(p.fromGamut);
        v = m * v;
    }
    return gamma::from_linear.find(p.toTransfer)(v, colorscience::data_range::full);
}

TEST(ColourManagementKernels, ConversionsAgreeWithTheCpuCurvesAndTables) {
    const ColorConversionParams cases[] = {
        {12, 3, 17, 2},    // Rec.709 host to an S-Log3 / S-Gamut3.Cine codec
        {3, 12, 2, 17},    // and back
        {15, 15, 24, 17},  // HLG to Rec.709 curve, same primaries
        {12, 6, 17, 4},    // to LogC3 / ARRI Wide Gamut 3
        {12, 12, 17, 31},  // PQ, which has no range step
        {12, 9, 17, 1},    // S-Log2, a legal-normalised curve
    };
    const Pixels in = samplePixels();
    for (const auto& p : cases)
        for (const char* kernel : {"ApplyColorManagementConversionFromFCP", "ApplyColorManagementConversionToFCP"}) {
            std::string error;
            const Pixels out = apply(kernel, in, {buffer(p)}, MTLPixelFormatRGBA32Float, &error);
            ASSERT_EQ(error, "") << kernel;
            for (size_t i = 0; i < in.size(); ++i) {
                const auto want = cpuConvert(p, {in[i][0], in[i][1], in[i][2]});
                EXPECT_EQ(out[i][0], want.x) << p.fromTransfer << "->" << p.toTransfer << " pixel " << i;
                EXPECT_EQ(out[i][1], want.y);
                EXPECT_EQ(out[i][2], want.z);
                EXPECT_EQ(out[i][3], in[i][3]);
            }
        }
}

TEST(ColourManagementKernels, SameEncodingBothSidesIsTheIdentity) {
    const Pixels in = samplePixels();
    EXPECT_TRUE(sameBits(apply("ApplyColorManagementConversionFromFCP", in, {buffer(ColorConversionParams{12, 12, 2, 2})}), in));
}

TEST(ColourManagementKernels, UnknownKeysRefuseTheDispatch) {
    for (const auto& p : {ColorConversionParams{28, 12, 17, 17}, ColorConversionParams{12, 12, 14, 17},
                          ColorConversionParams{12, 12, 17, 38}}) {
        std::string error;
        apply("ApplyColorManagementConversionToFCP", samplePixels(), {buffer(p)}, MTLPixelFormatRGBA32Float, &error);
        EXPECT_NE(error, "");
    }
}

TEST(ColourManagementKernels, ViewTransformDecodesAdaptsAndEncodes) {
    std::vector<math::vector2<float>> cvToLin;
    for (int i = 0; i <= 32; ++i) {
        const float x = i / 32.0f;
        cvToLin.push_back({x, gamma::slog3_to_linear(vector3<float>{x, x, x}, colorscience::data_range::full).x});
    }
    const auto camera = *colorscience::rgb_to_xyz_matrices().find(3);
    const auto adapt = math::matrix4<float>::diagonal(1.01f, 1.0f, 0.98f);
    const Pixels in = samplePixels();
    for (int32_t transfer : {24, 31, 17}) {
        std::string error;
        const Pixels out = apply("ApplyViewTransform", in,
                                 {buffer(ViewTransformParams{uint32_t(cvToLin.size()), 15, transfer}), buffer(cvToLin),
                                  buffer(camera), buffer(adapt)},
                                 MTLPixelFormatRGBA32Float, &error);
        ASSERT_EQ(error, "");
        math::linear_spline<float> curve;
        curve.set_points(cvToLin);
        curve.set_range(0.0f, 1.0f);
        curve.set_normalized_input(false);
        auto m = *colorscience::xyz_to_rgb_matrices().find(15);
        m *= adapt;
        m *= camera;
        for (size_t i = 0; i < in.size(); ++i) {
            const vector3<float> lin{curve.evaluate(in[i][0]).y, curve.evaluate(in[i][1]).y, curve.evaluate(in[i][2]).y};
            const auto want = gamma::from_linear.find(transfer)(m * lin, colorscience::data_range::full);
            EXPECT_EQ(out[i][0], want.x) << transfer << " pixel " << i;
            EXPECT_EQ(out[i][1], want.y);
            EXPECT_EQ(out[i][2], want.z);
        }
    }
}

}  // namespace
