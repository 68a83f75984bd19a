// The colour-management kernels against the CPU's transfer curves and colour tables, and the
// output transform.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "gpu/kernel_params.h"
#include "kernels/curve_table.h"
#include "maths/linear_spline.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;
using math::vector3;
namespace gamma = colorscience::gamma;

// How far a conversion through the curve tables may be from the CPU's curve functions, relative
// to the larger of the value and 1: 2^-16, a sixty-fourth of a 10-bit code step.
constexpr float kCpuTolerance = 1.0f / 65536;

bool nearCpu(float got, float exact) {
    if (got == exact || (got != got && exact != exact)) return true;  // infinities and NaNs alike
    return std::fabs(got - exact) <= kCpuTolerance * std::max(1.0f, std::fabs(exact));
}

// The primaries conversion of a case, as the CPU makes it.
math::matrix4<float> primaries(const ColorConversionParams& p) {
    auto m = *colorscience::xyz_to_rgb_matrices().find(p.toGamut);
    m *= *colorscience::rgb_to_xyz_matrices().find(p.fromGamut);
    return m;
}

// What the kernels compute: the curves through their tables, the primaries as the CPU does.
vector3<float> tableConvert(const ColorConversionParams& p, vector3<float> v) {
    const auto& decode = *hvk::CurveTable::decoder(p.fromTransfer, colorscience::data_range::full);
    const auto& encode = *hvk::CurveTable::encoder(p.toTransfer, colorscience::data_range::full);
    v = {decode(v.x), decode(v.y), decode(v.z)};
    if (p.fromGamut != p.toGamut) v = primaries(p) * v;
    return {encode(v.x), encode(v.y), encode(v.z)};
}

vector3<float> cpuConvert(const ColorConversionParams& p, vector3<float> v) {
    v = gamma::to_linear.find(p.fromTransfer)(v, colorscience::data_range::full);
    if (p.fromGamut != p.toGamut) {
        auto m = *colorscience::xyz_to_rgb_matrices().find(p.toGamut);
        m *= *colorscience::rgb_to_xyz_matrices().find(p.fromGamut);
        v = m * v;
    }
    return gamma::from_linear.find(p.toTransfer)(v, colorscience::data_range::full);
}

// The kernels run each curve through its table: they give the tables' results bit for bit, and
// stay within a small distance of the CPU's curve functions (each curve step within
// CurveTable::kBoundSteps floats of its function; the tolerance below is that through the steps,
// the primaries and the slope of the encoding).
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
                const vector3<float> v{in[i][0], in[i][1], in[i][2]};
                const auto want = tableConvert(p, v);
                EXPECT_EQ(out[i][0], want.x) << p.fromTransfer << "->" << p.toTransfer << " pixel " << i;
                EXPECT_EQ(out[i][1], want.y);
                EXPECT_EQ(out[i][2], want.z);
                EXPECT_EQ(out[i][3], in[i][3]);
                const auto cpu = cpuConvert(p, v);
                for (const auto& [got, exact] :
                     {std::pair{out[i][0], cpu.x}, std::pair{out[i][1], cpu.y}, std::pair{out[i][2], cpu.z}})
                    EXPECT_TRUE(nearCpu(got, exact)) << got << " against " << exact << ", " << p.fromTransfer << "->"
                                                     << p.toTransfer << " pixel " << i;
            }
        }
}

// Long rows (whole blocks of eight pixels and a partial one) of ordinary, out-of-range and
// non-finite values, as float and half-float textures: every channel is the tables' result.
TEST(ColourManagementKernels, DenseRowsGiveTheTablesResults) {
    Pixels in;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> signal(-0.3f, 1.6f), light(-2.0f, 60.0f);
    const float specials[] = {0.0f, -0.0f, 1e-30f, -1e-9f, 65504.0f, 1e9f, -1e9f, INFINITY, -INFINITY, NAN};
    for (int i = 0; i < 1003; ++i) {
        std::array<float, 4> p{signal(random), i % 3 ? signal(random) : light(random), signal(random), float(i) / 1003};
        if (i % 17 == 0) p[i % 3] = specials[(i / 17) % std::size(specials)];
        in.push_back(p);
    }
    const ColorConversionParams cases[] = {{12, 3, 17, 2}, {3, 12, 2, 17}, {12, 12, 31, 24}, {6, 12, 36, 13}};
    for (const auto& p : cases)
        for (MTLPixelFormat format : {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA16Float}) {
            std::string error;
            const Pixels out = apply("ApplyColorManagementConversionFromFCP", in, {buffer(p)}, format, &error);
            ASSERT_EQ(error, "");
            const auto stored = [&](float v) { return format == MTLPixelFormatRGBA16Float ? float(_Float16(v)) : v; };
            for (size_t i = 0; i < in.size(); ++i) {
                const auto want = tableConvert(p, {stored(in[i][0]), stored(in[i][1]), stored(in[i][2])});
                const float expected[4] = {stored(want.x), stored(want.y), stored(want.z), stored(in[i][3])};
                for (int c = 0; c < 4; ++c)
                    ASSERT_TRUE(std::memcmp(&out[i][c], &expected[c], 4) == 0 ||
                                (out[i][c] != out[i][c] && expected[c] != expected[c]))
                        << p.fromTransfer << "->" << p.toTransfer << " format " << int(format) << " pixel " << i
                        << " channel " << c << ": " << out[i][c] << " against " << expected[c];
            }
        }
}

TEST(ColourManagementKernels, SameEncodingBothSidesIsTheIdentity) {
    const Pixels in = samplePixels();
    EXPECT_TRUE(sameBits(
        apply("ApplyColorManagementConversionFromFCP", in, {buffer(ColorConversionParams{12, 12, 2, 2})}), in));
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
        const auto& encode = *hvk::CurveTable::encoder(transfer, colorscience::data_range::full);
        for (size_t i = 0; i < in.size(); ++i) {
            const vector3<float> lin =
                m * vector3<float>{curve.evaluate(in[i][0]).y, curve.evaluate(in[i][1]).y, curve.evaluate(in[i][2]).y};
            EXPECT_EQ(out[i][0], encode(lin.x)) << transfer << " pixel " << i;
            EXPECT_EQ(out[i][1], encode(lin.y));
            EXPECT_EQ(out[i][2], encode(lin.z));
            const auto cpu = gamma::from_linear.find(transfer)(lin, colorscience::data_range::full);
            for (const auto& [got, exact] :
                 {std::pair{out[i][0], cpu.x}, std::pair{out[i][1], cpu.y}, std::pair{out[i][2], cpu.z}})
                EXPECT_LE(hvk::CurveTable::float_steps(got, exact), hvk::CurveTable::kBoundSteps)
                    << transfer << " pixel " << i;
        }
    }
}

}  // namespace
