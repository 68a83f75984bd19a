// The GPU resource objects that the caches do not exercise: the small textures, the spline buffers
// of every curve kind, and the messages of buffers that cannot be made.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "global_record/rs_exception.h"
#include "gpu/metal_resources.h"
#include "platform/compute/metal.h"

namespace {

// Runs the call and returns the text of the MetalException it throws, or "made" if it throws
// nothing. Other exception types pass through and fail the test.
template <typename Make>
std::string metalError(Make make) {
    try {
        make();
    } catch (const RS::Exception::MetalException& e) {
        return e.what();
    }
    return "made";
}

// Copies the buffer out as x, y pairs. A point is two 4-byte floats, so 3 points must fill 24
// bytes. An empty spline skips the copy, since an empty vector may have no valid pointer to give
// memcpy.
std::vector<float> contents(const MetalSpline& spline) {
    std::vector<float> floats(2 * spline.getLen());
    EXPECT_EQ(spline.getBuffer()->length(), 8u * spline.getLen());
    if (!floats.empty()) std::memcpy(floats.data(), spline.getBuffer()->contents(), floats.size() * 4);
    return floats;
}

// Passing a null device is how the tests make an allocation fail.
const std::shared_ptr<MTLDevice> kNoDevice;

TEST(MetalResources, OneRowTexturesOfTwoFormats) {
    const std::shared_ptr<MTLDevice> device = MTLCreateSystemDefaultDevice();
    Metal2dLUT rgba(device, 37);
    Metal1dLUT red(device, 512);
    const struct {
        // A reference, so that the user count is read from the object itself. getTex is called
        // once for each object while the table is built, which is why the count below is exactly
        // 1.
        RefCountedMemObject& object;
        std::shared_ptr<MTLTexture> texture;
        MTLPixelFormat format;
        unsigned width;
    } cases[] = {
        {rgba, rgba.getTex(), MTLPixelFormatRGBA32Float, 37},
        {red, red.getTex(), MTLPixelFormatR32Float, 512},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.texture);
        EXPECT_EQ(c.texture->textureType(), MTLTextureType2D);
        EXPECT_EQ(c.texture->pixelFormat(), c.format);
        EXPECT_EQ(c.texture->width(), c.width);
        EXPECT_EQ(c.texture->height(), 1u);
        EXPECT_EQ(c.texture->depth(), 1u);
        EXPECT_EQ(c.texture->usage(), MTLTextureUsageShaderRead);
        EXPECT_EQ(c.object.expiryDelay, 1000u);
        EXPECT_EQ(c.object.users, 1) << "getTex checks the object out";
    }
    // A texture that cannot be made leaves no object that holds none.
    EXPECT_EQ(metalError([&] { Metal2dLUT(device, 0); }), "Failed to allocate LUT texture\n");
    EXPECT_EQ(metalError([&] { Metal1dLUT(kNoDevice, 16); }), "Failed to allocate LUT texture\n");
}

TEST(MetalResources, BuffersThatCannotBeMadeSayWhich) {
    camerapack::pack pack(0);
    const float matrix[16] = {};
    math::constrained_cubic_spline<double> cubic;
    // Each curve gets two valid points, which leaves the null device as the reason that making its
    // buffer fails.
    cubic.set_points({{0, 0}, {1, 1}});
    math::pchip_spline<float> editorCurve(500);
    editorCurve.set_points({{0, 0}, {1, 1}});
    math::pchip_spline<double> rgbCurve(512);
    rgbCurve.set_points({{0, 0}, {1, 1}});
    const struct {
        const char* what;
        // Stored as a callable so that nothing is constructed until metalError runs it inside its
        // try block. The lambdas capture by reference, so the matrix, pack and curves must outlive
        // the loop.
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {"matrix", [&] { MetalMatrix(kNoDevice, matrix); }, "Failed to allocate camera model buffer\n"},
        {"colour-space model", [&] { MetalColorSpaceModel(kNoDevice, std::make_shared<camerapack::pack>(pack)); },
         "Failed to allocate camera model buffer\n"},
        {"constrained cubic", [&] { MetalSpline(kNoDevice, cubic); }, "Failed to allocate spline buffer\n"},
        {"single-precision cubic", [&] { MetalSpline(kNoDevice, editorCurve); }, "Failed to allocate spline buffer\n"},
        {"sampled cubic", [&] { MetalSpline(kNoDevice, rgbCurve); }, "Failed to allocate spline buffer\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(metalError(c.make), c.message) << c.what;
}

TEST(MetalResources, SplineBuffersOfEachCurveKind) {
    const std::shared_ptr<MTLDevice> device = MTLCreateSystemDefaultDevice();

    // The single-precision cubic: its points as they stand, managed storage.
    math::pchip_spline<float> editorCurve(500);
    // The first and last x lie outside 0 to 1, which shows that points are neither clamped nor
    // resampled.
    editorCurve.set_points({{-0.1f, 0.05f}, {0.3f, 0.2f}, {0.7f, 0.9f}, {1.2f, 1.0f}});
    const MetalSpline points(device, editorCurve);
    EXPECT_EQ(points.getLen(), 4u);
    // Exact comparison works because the floats are copied without arithmetic.
    EXPECT_EQ(contents(points), (std::vector<float>{-0.1f, 0.05f, 0.3f, 0.2f, 0.7f, 0.9f, 1.2f, 1.0f}));
    EXPECT_EQ(points.getBuffer()->resourceOptions(), MTLResourceStorageModeManaged);
    EXPECT_FALSE(points.getDerivativeBuffer());
    EXPECT_EQ(points.expiryDelay, 1000u);

    // The double-precision cubic: 256 samples from the first to the last control x.
    math::pchip_spline<double> rgbCurve(512);
    rgbCurve.set_points({{0.1, 0.0}, {0.4, 0.5}, {0.6, 0.55}, {0.9, 1.0}});
    const MetalSpline sampled(device, rgbCurve);
    ASSERT_EQ(sampled.getLen(), 256u);
    EXPECT_EQ(sampled.getBuffer()->resourceOptions(), MTLResourceStorageModeManaged);
    const std::vector<float> pairs = contents(sampled);
    // The first two samples, one near the middle and the last, which must land on the last control
    // x.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{128}, std::size_t{255}}) {
        // The 256 samples span 255 equal steps over a width of 0.8: i = 0 gives 0.1, i = 128 about
        // 0.5016 and i = 255 gives 0.9.
        const float x = static_cast<float>(0.1 + 0.8 * static_cast<double>(i) / 255.0);
        EXPECT_FLOAT_EQ(pairs[2 * i], x) << i;
        // The curve is evaluated at x already rounded to single precision, so the expected y
        // belongs to the x that is stored.
        EXPECT_FLOAT_EQ(pairs[2 * i + 1], static_cast<float>(rgbCurve.evaluate(x).y)) << i;
    }
    EXPECT_NEAR(pairs[1], 0.0f, 1e-6);
    // Index 511 is the y of sample 255, as 2 * 255 + 1 = 511.
    EXPECT_NEAR(pairs[511], 1.0f, 1e-6);
    // Compares each y with the one before it, at 2 * (i - 1) + 1 = 2 * i - 1. The loop starts at 1
    // because sample 0 has no predecessor.
    for (std::size_t i = 1; i < 256; ++i) EXPECT_GE(pairs[2 * i + 1], pairs[2 * i - 1]) << "monotone at " << i;

    // The constrained cubic of the render keeps its shared storage.
    math::constrained_cubic_spline<double> cubic;
    cubic.set_points({{0, 0}, {0.5, 0.25}, {1, 1}});
    const MetalSpline render(device, cubic);
    // Three control points give six floats, so this double-precision curve is stored as its points
    // and not as 256 samples.
    EXPECT_EQ(contents(render), (std::vector<float>{0, 0, 0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(render.getBuffer()->resourceOptions(), MTLResourceStorageModeShared);
}

}  // namespace
