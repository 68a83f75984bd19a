// Kernels that write buffers: the LUT export read-back (32-bit and 16-bit floats) and the
// histogram reduction; every one bounds its writes when the grid overshoots.

#include <gtest/gtest.h>

#include "gpu/kernel_params.h"
#include "tests/kernels/sample_pixels.h"

namespace {

using namespace kernel_test;

Pixels ramp(int w, int h) {
    Pixels p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back({x / float(w), y / float(h), 0.5f, 1.0f});
    return p;
}

TEST(BufferKernels, CopyToBufferWritesRowsOfRgbaFloats) {
    const int w = 70, h = 20;
    const Pixels pixels = ramp(w, h);
    auto t = image(pixels, w, h, MTLPixelFormatRGBA16Float);
    const Pixels expected = read(t);
    auto out32 = device()->newBufferWithLength(w * h * 16, 0);
    ASSERT_EQ(
        run("CopyTextureToBuffer32bit", {{{0, t}}, {{0, out32}, {1, buffer(BufferImageParams{w, w, h, 0})}}}, w, h),
        "");
    auto out16 = device()->newBufferWithLength(w * h * 8, 0);
    ASSERT_EQ(
        run("CopyTextureToBuffer16bit", {{{0, t}}, {{0, out16}, {1, buffer(BufferImageParams{w, w, h, 0})}}}, w, h),
        "");
    const auto* f = static_cast<const float*>(out32->contents());
    const auto* hf = static_cast<const _Float16*>(out16->contents());
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(f[4 * i + c], expected[i][c]);
            EXPECT_EQ(float(hf[4 * i + c]), expected[i][c]);
        }
}

TEST(BufferKernels, CopyToBufferRefusesAShortBuffer) {
    auto t = image(ramp(8, 8), 8, 8);
    auto small = device()->newBufferWithLength(8 * 8 * 16 - 1, 0);
    EXPECT_NE(
        run("CopyTextureToBuffer32bit", {{{0, t}}, {{0, small}, {1, buffer(BufferImageParams{8, 8, 8, 0})}}}, 8, 8),
        "");
}

TEST(BufferKernels, HistogramReductionSamplesAndWritesBytes) {
    const int w = 960, h = 40, rows = 20;
    Pixels pixels = ramp(w, h);
    pixels[0] = {1.5f, -0.2f, 0.5f, 0.02f};
    auto t = image(pixels, w, h);
    auto out = device()->newBufferWithLength(rows * 480 * 4 + 4, 0);
    std::memset(out->contents(), 0xAB, out->length());
    // Dispatched over the source image, as the chain's other steps are.
    ASSERT_EQ(
        run("ResizeForHistogram", {{{0, t}, {1, t}}, {{0, out}, {1, buffer(HistogramParams{480, 480, rows})}}}, w, h),
        "");
    const auto* bytes = static_cast<const uint8_t*>(out->contents());
    // Output texel (x, y) shows source pixel (2x + 1, 2y + 1) of this 2:1 reduction.
    EXPECT_EQ(bytes[4 * (5 * 480 + 100) + 0], uint8_t((201.0f / w) * 255.0f + 0.5f));
    EXPECT_EQ(bytes[4 * (5 * 480 + 100) + 1], uint8_t((11.0f / h) * 255.0f + 0.5f));
    EXPECT_EQ(bytes[4 * (5 * 480 + 100) + 2], 128);
    EXPECT_EQ(bytes[4 * (19 * 480 + 479) + 0], uint8_t((959.0f / w) * 255.0f + 0.5f)) << "the last texel";
    EXPECT_EQ(bytes[4 * rows * 480], 0xAB) << "nothing written past the last row";

    // A source smaller than the output: every texel still comes from inside the image.
    auto tiny = image({{1, 0, 0, 1}, {0, 1, 0, 1}}, 2, 1);
    auto out2 = device()->newBufferWithLength(480 * 4, 0);
    ASSERT_EQ(run("ResizeForHistogram",
                  {{{0, tiny}, {1, tiny}}, {{0, out2}, {1, buffer(HistogramParams{480, 480, 1})}}}, 2, 1),
              "");
    const auto* b2 = static_cast<const uint8_t*>(out2->contents());
    EXPECT_EQ(b2[0], 255);
    EXPECT_EQ(b2[4 * 479 + 1], 255);
}

// A range of source rows writes exactly the reduced rows that sample them: a grid over the top
// 16 rows (the first threadgroup row) fills the first 8 rows of this 2:1 reduction, no others.
TEST(BufferKernels, HistogramReductionWritesOnlyTheRowsItsSourceRowsFeed) {
    const int w = 960, h = 40, rows = 20;
    auto t = image(ramp(w, h), w, h);
    auto out = device()->newBufferWithLength(rows * 480 * 4, 0);
    std::memset(out->contents(), 0xAB, out->length());
    ASSERT_EQ(
        run("ResizeForHistogram", {{{0, t}, {1, t}}, {{0, out}, {1, buffer(HistogramParams{480, 480, rows})}}}, w, 16),
        "");
    const auto* bytes = static_cast<const uint8_t*>(out->contents());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 480; ++x) ASSERT_EQ(bytes[4 * (y * 480 + x) + 3], y < 8 ? 255 : 0xAB) << x << ", " << y;
}

}  // namespace
