// Copies between the image formats, for tile-sized destinations and for destinations too large
// for the caches (written around them): every texel must come out as the per-run conversion
// of the other kernels gives it, whatever the bits (NaN, infinities, subnormals), the row
// alignment or the format pair.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gpu/kernel_params.h"
#include "kernels/kernel_support.h"
#include "tests/kernels/kernel_harness.h"

namespace {

using namespace kernel_test;

std::vector<unsigned char> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; i += 4) {
        const uint32_t v = random();
        std::memcpy(&bytes[i], &v, std::min<size_t>(4, n - i));
    }
    return bytes;
}

std::shared_ptr<MTLTexture> texture(MTLPixelFormat format, NSUInteger w, NSUInteger h) {
    return device()->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false));
}

// What a copy of `in` (bytes of format `from`) into format `to` must hold: the same bytes for
// the same format; otherwise each row read into floats and written back as every other
// kernel's runs do.
std::vector<unsigned char> reference(const std::vector<unsigned char>& in, MTLPixelFormat from, MTLPixelFormat to,
                                     NSUInteger w, NSUInteger h) {
    if (from == to) return in;
    hv_texture_binding src{}, dst{};
    src.pixel_format = uint32_t(from);
    dst.pixel_format = uint32_t(to);
    const size_t inRow = w * MTLPixelFormatBytesPerTexel(from), outRow = w * MTLPixelFormatBytesPerTexel(to);
    std::vector<unsigned char> out(outRow * h);
    std::vector<float> floats(4 * w);
    for (NSUInteger y = 0; y < h; ++y) {
        hvk::load_texels(src, in.data() + y * inRow, floats.data(), uint32_t(w));
        hvk::store_texels(dst, floats.data(), out.data() + y * outRow, uint32_t(w));
    }
    return out;
}

TEST(CopyKernels, EveryFormatPairAndSizeCopiesEveryTexel) {
    const MTLPixelFormat f8 = MTLPixelFormatBGRA8Unorm, f16 = MTLPixelFormatRGBA16Float,
                         f32 = MTLPixelFormatRGBA32Float;
    const struct {
        MTLPixelFormat from, to;
        NSUInteger w, h;
    } cases[] = {
        // Tile-sized, odd widths so that rows start at every alignment.
        {f16, f32, 67, 19},
        {f32, f32, 67, 19},
        {f8, f32, 67, 19},
        {f32, f16, 67, 19},
        {f32, f8, 67, 19},
        {f16, f16, 67, 19},
        // Float destinations over 32 MiB: 1027 x 2100 texels of 16 bytes.
        {f16, f32, 1027, 2100},
        {f32, f32, 1027, 2100},
        {f8, f32, 1027, 2100},
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        const std::vector<unsigned char> bytes = randomBytes(c.w * c.h * MTLPixelFormatBytesPerTexel(c.from), seed++);
        auto in = texture(c.from, c.w, c.h);
        in->replaceRegion(MTLRegionMake2D(0, 0, c.w, c.h), 0, bytes.data(), c.w * MTLPixelFormatBytesPerTexel(c.from));
        auto out = texture(c.to, c.w, c.h);
        ASSERT_EQ(run("CopyTexture", {{{0, in}, {1, out}}, {}}, c.w, c.h), "");
        std::vector<unsigned char> got(c.w * c.h * MTLPixelFormatBytesPerTexel(c.to));
        out->getBytes(got.data(), c.w * MTLPixelFormatBytesPerTexel(c.to), MTLRegionMake2D(0, 0, c.w, c.h), 0);
        const std::vector<unsigned char> want = reference(bytes, c.from, c.to, c.w, c.h);
        ASSERT_EQ(got.size(), want.size());
        const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin());
        EXPECT_TRUE(mismatch.first == got.end()) << c.from << " -> " << c.to << " " << c.w << " x " << c.h
                                                 << ": first difference at byte " << (mismatch.first - got.begin());
    }
}

// The read-back into a buffer over 32 MiB, with a row pitch wider than the image: rows land at
// their pitch and the padding is left alone.
TEST(CopyKernels, LargeReadBackKeepsRowsAndPadding) {
    const NSUInteger w = 1027, h = 2100, pitch = 1029;
    const std::vector<unsigned char> bytes = randomBytes(w * h * 8, 99);
    auto in = texture(MTLPixelFormatRGBA16Float, w, h);
    in->replaceRegion(MTLRegionMake2D(0, 0, w, h), 0, bytes.data(), w * 8);
    auto out = device()->newBufferWithLength(pitch * h * 16, 0);
    std::memset(out->contents(), 0x5a, pitch * h * 16);
    ASSERT_EQ(run("CopyTextureToBuffer32bit",
                  {{{0, in}}, {{0, out}, {1, buffer(BufferImageParams{uint32_t(w), uint32_t(pitch), uint32_t(h), 0})}}},
                  w, h),
              "");
    const std::vector<unsigned char> want =
        reference(bytes, MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA32Float, w, h);
    const auto* got = static_cast<const unsigned char*>(out->contents());
    for (NSUInteger y = 0; y < h; ++y) {
        ASSERT_EQ(std::memcmp(got + y * pitch * 16, want.data() + y * w * 16, w * 16), 0) << "row " << y;
        for (NSUInteger b = w * 16; b < pitch * 16; ++b) ASSERT_EQ(got[y * pitch * 16 + b], 0x5a) << "row " << y;
    }
}

}  // namespace
