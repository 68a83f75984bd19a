// Levels, lift-gamma-gain and the curve kernels on a large half-float texture look every
// component up in a table of all 65536 half values made by their own formula, and the view
// transform and false colours so decode the camera curve: the result must be, bit for bit, what
// the formula gives pixel by pixel (here: the same values worked as floats, then rounded to
// halves), each channel through its own curve.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "colour_science/colour_tables.h"
#include "kernels/kernel_support.h"
#include "maths/vector2.h"
#include "tests/kernels/kernel_harness.h"

namespace {

using namespace kernel_test;

struct Three {
    float a, b, c;
};
struct Counts {
    uint32_t red, green, blue;
};
using Points = std::vector<math::vector2<float>>;

TEST(HalfDomain, LargeHalfTexturesMatchThePixelByPixelFormula) {
    const NSUInteger w = 1100, h = 1000;  // over 2^20 pixels
    std::mt19937 random(17);
    std::vector<uint16_t> halves(w * h * 4);
    for (size_t i = 0; i < w * h; ++i) {
        for (int c = 0; c < 3; ++c) halves[4 * i + c] = uint16_t((3 * i + c * 7919) % 65536);  // every half, NaNs too
        halves[4 * i + 3] = uint16_t(random());
    }
    std::vector<float> floats(halves.size());
    hvk::halves_to_floats(reinterpret_cast<const _Float16*>(halves.data()), floats.data(), uint32_t(floats.size()));

    // A camera curve with a repeated x and points below 0 and above 1, and three tool curves.
    Points camera;
    for (int i = 0; i <= 64; ++i) camera.push_back({i / 64.0f * 1.2f - 0.1f, std::exp2(i / 64.0f * 12.0f - 8.0f)});
    camera.insert(camera.begin() + 30, camera[30]);
    const Points red{{0.0f, 0.0f}, {0.5f, 0.7f}, {1.0f, 1.0f}}, green{{0.0f, 0.1f}, {1.0f, 0.9f}},
        blue{{0.0f, 0.0f}, {0.2f, 0.1f}, {0.6f, 0.3f}, {1.0f, 1.0f}};
    const auto count = [](const Points& p) { return uint32_t(p.size()); };
    const auto camera_rgb_to_xyz = *colorscience::rgb_to_xyz_matrices().find(3);
    const auto rec709_rgb_to_xyz = *colorscience::rgb_to_xyz_matrices().find(12);
    struct Display {
        uint32_t count;
        int32_t gamut, transfer;
    };

    const struct {
        const char* kernel;
        std::string settings;
        std::vector<std::shared_ptr<MTLBuffer>> buffers;
        // Whether the texels keep their alpha bits: the whole-component tables never convert
        // alpha, the curve decode runs the pixels through floats (a signalling NaN comes back
        // quiet).
        bool alphaBitsKept = true;
    } cases[] = {
        {"ApplyLevels", "0.05 0.45 0.95", {buffer(Three{0.05f, 0.45f, 0.95f})}},
        {"ApplyLevels", "0 0.5 1", {buffer(Three{0.0f, 0.5f, 1.0f})}},
        {"ApplyLiftGammaGain", "0.05 0.1 -0.05", {buffer(Three{0.05f, 0.1f, -0.05f})}},
        {"ApplyLiftGammaGain", "0.2 0 0.1", {buffer(Three{0.2f, 0.0f, 0.1f})}},
        {"ApplyTransferFunction", "camera curve", {buffer(count(camera)), buffer(camera)}},
        {"ApplyYRGBCurve", "master curve", {buffer(count(red)), buffer(red)}},
        {"ApplyRGBCurves", "three curves",
         {buffer(Counts{count(red), count(green), count(blue)}), buffer(red), buffer(green), buffer(blue)}},
        {"ApplyViewTransform", "camera curve, Rec.709 out",
         {buffer(Display{count(camera), 15, 17}), buffer(camera), buffer(camera_rgb_to_xyz), buffer(rec709_rgb_to_xyz)},
         false},
        {"ApplyMiddleGreyFalseColor", "camera curve", {buffer(Display{count(camera), 12, 17}), buffer(camera), buffer(camera_rgb_to_xyz)},
         false},
    };
    for (const auto& c : cases) {
        // The pixels as a texture of `format`, worked by the kernel, read back.
        const auto worked = [&](MTLPixelFormat format, const void* texels, auto element) {
            const NSUInteger rowBytes = w * MTLPixelFormatBytesPerTexel(format);
            auto t = device()->newTextureWithDescriptor(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false));
            t->replaceRegion(MTLRegionMake2D(0, 0, w, h), 0, texels, rowBytes);
            Bindings b{{{0, t}, {1, t}}, {}};
            for (size_t i = 0; i < c.buffers.size(); ++i) b.buffers.push_back({i, c.buffers[i]});
            EXPECT_EQ(run(c.kernel, b, w, h), "") << c.kernel;
            std::vector<decltype(element)> out(4 * w * h);
            t->getBytes(out.data(), rowBytes, MTLRegionMake2D(0, 0, w, h), 0);
            return out;
        };
        const std::vector<uint16_t> got = worked(MTLPixelFormatRGBA16Float, halves.data(), uint16_t{});
        const std::vector<float> asFloats = worked(MTLPixelFormatRGBA32Float, floats.data(), 0.0f);
        std::vector<uint16_t> want(halves.size());
        hvk::floats_to_halves(asFloats.data(), reinterpret_cast<_Float16*>(want.data()), uint32_t(asFloats.size()));
        if (c.alphaBitsKept)
            for (size_t i = 0; i < w * h; ++i) want[4 * i + 3] = halves[4 * i + 3];

        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << c.kernel << " (" << c.settings << ") component " << i << " from half bits "
                                       << halves[i];
    }
}

}  // namespace
