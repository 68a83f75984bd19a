// The compute layer: devices, resources, pixel formats through the copy and reordering
// kernels, command buffers and their errors, and resources kept alive until a command has run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/compute/compute_testing.h"
#include "platform/compute/metal.h"

namespace {

// A missing library gives null here instead of being dereferenced; the pipeline error itself is
// dropped.
std::shared_ptr<MTLComputePipelineState> pipeline(const std::shared_ptr<MTLDevice>& device, const char* name) {
    auto library = device->newDefaultLibrary();
    if (!library) return nullptr;
    std::shared_ptr<const MTLError> error;
    return device->newComputePipelineStateWithFunction(library->newFunctionWithName(name), &error);
}

// A format or size the device refuses comes back as a null pointer, which callers must test before
// use when they pass doubtful values.
std::shared_ptr<MTLTexture> texture2D(const std::shared_ptr<MTLDevice>& device, MTLPixelFormat format, NSUInteger w,
                                      NSUInteger h) {
    return device->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false));
}

// Runs one dispatch of `kernel` over a w x h grid with 64 x 16 threadgroups.
std::shared_ptr<MTLCommandBuffer> runKernel(const std::shared_ptr<MTLDevice>& device, const char* kernel,
                                            std::shared_ptr<MTLTexture> t0, std::shared_ptr<MTLTexture> t1,
                                            NSUInteger w, NSUInteger h) {
    // Encodes, commits and waits, so when it returns the output can be read and error() is
    // settled. Passing one texture as both t0 and t1 runs the kernel in place.
    auto queue = device->newCommandQueue();
    auto commands = queue->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline(device, kernel));
    encoder->setTexture(std::move(t0), 0);
    encoder->setTexture(std::move(t1), 1);
    // The group count is rounded up, so a 1 x 1 texture still gets one group and the threads
    // beyond its edge have no texel.
    encoder->dispatchThreadgroups({(w + 63) / 64, (h + 15) / 16, 1}, {64, 16, 1});
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    return commands;
}

// Comparing the shared pointers checks that it is the same device object, not an equal one. The
// second call to list the devices must report the same ID as the first.
TEST(ComputeDevices, DefaultDeviceIsTheFirstOfAllAndKeepsItsRegistryID) {
    const auto all = MTLCopyAllDevices();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), all.front());
    EXPECT_EQ(MTLCopyAllDevices().front()->registryID(), all.front()->registryID());
}

// Measured against the list taken just before, so the test holds however many devices earlier
// tests have attached.
TEST(ComputeDevices, AttachedDeviceJoinsTheListWithItsOwnID) {
    const auto before = MTLCopyAllDevices();
    const auto added = compute_testing::attachDevice();
    const auto after = MTLCopyAllDevices();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), added);
    for (const auto& d : before) EXPECT_NE(d->registryID(), added->registryID());
}

// No setting and an empty one both mean one device. Zero, 17 and trailing characters give no
// value, rather than being clamped or read as far as the digits go.
TEST(ComputeDevices, DeviceCountSetting) {
    using compute_detail::deviceCountFromSetting;
    EXPECT_EQ(deviceCountFromSetting(nullptr), 1);
    EXPECT_EQ(deviceCountFromSetting(""), 1);
    EXPECT_EQ(deviceCountFromSetting("3"), 3);
    EXPECT_EQ(deviceCountFromSetting("0"), std::nullopt);
    EXPECT_EQ(deviceCountFromSetting("17"), std::nullopt);
    EXPECT_EQ(deviceCountFromSetting("2x"), std::nullopt);
}

TEST(ComputeResources, BuffersAndTexturesRefuseWhatCannotBeMade) {
    auto device = MTLCreateSystemDefaultDevice();
    const float values[4] = {1, 2, 3, 4};
    auto buffer = device->newBufferWithBytes(values, sizeof values, MTLResourceStorageModeManaged);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->length(), sizeof values);
    EXPECT_EQ(std::memcmp(buffer->contents(), values, sizeof values), 0);

    // Refusal is a null texture, not an exception, both for this format and for a zero width.
    EXPECT_FALSE(texture2D(device, 70, 4, 4)) << "unsupported format";
    EXPECT_FALSE(texture2D(device, MTLPixelFormatRGBA32Float, 0, 4));
    MTLTextureDescriptor cube;
    // No pixel format is set; the size checked below shows that the default has 16 bytes to a
    // texel: 4 x 4 x 16 = 256 bytes per image.
    cube.textureType = MTLTextureType3D;
    cube.width = cube.height = cube.depth = 4;
    auto lut = device->newTextureWithDescriptor(cube);
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->bytesPerImage(), 4u * 4 * 16);
}

TEST(ComputeResources, ReplaceRegionAndGetBytesRoundTripA3DRegion) {
    auto device = MTLCreateSystemDefaultDevice();
    MTLTextureDescriptor d;
    d.textureType = MTLTextureType3D;
    d.width = d.height = d.depth = 3;
    auto lut = device->newTextureWithDescriptor(d);
    // Eight texels of four floats. Each float equals its own index, so a value read back tells
    // where it came from.
    std::vector<float> in(2 * 2 * 2 * 4);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(i);
    // The strides describe the source data and not the texture: 2 texels to a row are 32 bytes, 4
    // to an image are 64.
    lut->replaceRegion(MTLRegionMake3D(1, 1, 1, 2, 2, 2), 0, 0, in.data(), 2 * 16, 4 * 16);
    std::vector<float> whole(27 * 4);
    lut->getBytes(whole.data(), 3 * 16, 9 * 16, MTLRegionMake3D(0, 0, 0, 3, 3, 3), 0, 0);
    // texel (2, 1, 2) is (x 1, y 0, z 1) of the region: index 1 + 0 * 2 + 1 * 4 = 5
    EXPECT_EQ(whole[(2 + 1 * 3 + 2 * 9) * 4], in[5 * 4]);
    // Texel (0, 0, 0) lies outside the written region and still has the zero it was created with.
    EXPECT_EQ(whole[0], 0.0f);
    // A region outside the texture changes nothing.
    lut->replaceRegion(MTLRegionMake3D(2, 2, 2, 2, 2, 2), 0, 0, in.data(), 2 * 16, 4 * 16);
    // The region would span 2 to 4 on an axis that ends at 3, yet its one texel inside is not
    // written either. Texel (2, 2, 2) holds 28 to 31 from the first upload; a clipped write would
    // have put 0 to 3 there.
    std::vector<float> again(27 * 4);
    lut->getBytes(again.data(), 3 * 16, 9 * 16, MTLRegionMake3D(0, 0, 0, 3, 3, 3), 0, 0);
    EXPECT_EQ(again, whole);
}

// A new texture is zeros even where its memory held another texture's pixels (unless its maker
// says it writes every texel first).
TEST(ComputeResources, NewTexturesAreZerosWhereAnotherTextureWas) {
    auto device = MTLCreateSystemDefaultDevice();
    constexpr NSUInteger kSide = 200;  // 640 000 bytes: a size whose blocks are kept for reuse
    std::vector<float> pixels(kSide * kSide * 4, 7.0f);
    // The texture is a temporary that dies at the end of this statement, so its block is released
    // before the next texture of the same size asks for one.
    texture2D(device, MTLPixelFormatRGBA32Float, kSide, kSide)
        ->replaceRegion(MTLRegionMake2D(0, 0, kSide, kSide), 0, pixels.data(), kSide * 16);
    auto again = texture2D(device, MTLPixelFormatRGBA32Float, kSide, kSide);
    ASSERT_TRUE(again);
    // `pixels` still holds the sevens, so a read that copied nothing would fail the check too.
    again->getBytes(pixels.data(), kSide * 16, MTLRegionMake2D(0, 0, kSide, kSide), 0);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](float v) { return v == 0.0f; }));
}

// A non-grey BGRA pixel copied into the float working texture, reordered, reordered back and
// copied out comes back unchanged, and in between it reads as RGBA.
TEST(ComputePixelFormats, BgraTileThroughCopyAndSwizzle) {
    // CopyTexture keeps the stored channel order while turning bytes into floats, so blue sits in
    // the first channel until Swizzle exchanges it with red.
    auto device = MTLCreateSystemDefaultDevice();
    const NSUInteger w = 70, h = 3;  // not a multiple of the threadgroup: the grid overshoots
    auto tile = texture2D(device, MTLPixelFormatBGRA8Unorm, w, h);
    std::vector<uint8_t> bgra(w * h * 4);
    for (NSUInteger i = 0; i < w * h; ++i) {
        bgra[4 * i + 0] = 30;   // blue
        bgra[4 * i + 1] = 120;  // green
        bgra[4 * i + 2] = 250;  // red
        bgra[4 * i + 3] = 255;
    }
    tile->replaceRegion(MTLRegionMake2D(0, 0, w, h), 0, bgra.data(), w * 4);
    auto work = texture2D(device, MTLPixelFormatRGBA32Float, w, h);

    ASSERT_FALSE(runKernel(device, "CopyTexture", tile, work, w, h)->error());
    ASSERT_FALSE(runKernel(device, "Swizzle", work, work, w, h)->error());
    float px[4];
    // Reads the last texel, (69, 2), which lies in the partly filled second group of the grid.
    work->getBytes(px, 16, MTLRegionMake2D(w - 1, h - 1, 1, 1), 0);
    EXPECT_FLOAT_EQ(px[0], 250.0f / 255.0f);
    EXPECT_FLOAT_EQ(px[1], 120.0f / 255.0f);
    EXPECT_FLOAT_EQ(px[2], 30.0f / 255.0f);

    // Running the same kernel again restores the order, since exchanging red and blue is its own
    // inverse. The byte comparison below then also shows that 8-bit values survive the trip
    // through float exactly.
    ASSERT_FALSE(runKernel(device, "Swizzle", work, work, w, h)->error());
    auto out = texture2D(device, MTLPixelFormatBGRA8Unorm, w, h);
    ASSERT_FALSE(runKernel(device, "CopyTexture", work, out, w, h)->error());
    std::vector<uint8_t> back(w * h * 4);
    out->getBytes(back.data(), w * 4, MTLRegionMake2D(0, 0, w, h), 0);
    EXPECT_EQ(back, bgra);
}

TEST(ComputePixelFormats, HalfAndFloatConvertBothWays) {
    auto device = MTLCreateSystemDefaultDevice();
    // All four have an exact half representation, which is why the comparisons below can ask for
    // equality instead of a tolerance.
    const float values[4] = {0.25f, -1.5f, 2.75f, 1.0f};  // below 0 and above 1 survive
    auto f32 = texture2D(device, MTLPixelFormatRGBA32Float, 1, 1);
    f32->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, values, 16);
    auto f16 = texture2D(device, MTLPixelFormatRGBA16Float, 1, 1);
    ASSERT_FALSE(runKernel(device, "CopyTexture", f32, f16, 1, 1)->error());
    // Four halves make 8 bytes per texel, the row stride passed to getBytes.
    _Float16 half[4];
    f16->getBytes(half, 8, MTLRegionMake2D(0, 0, 1, 1), 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(float(half[c]), values[c]);
    auto back = texture2D(device, MTLPixelFormatRGBA32Float, 1, 1);
    ASSERT_FALSE(runKernel(device, "CopyTexture", f16, back, 1, 1)->error());
    float out[4];
    back->getBytes(out, 16, MTLRegionMake2D(0, 0, 1, 1), 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out[c], values[c]);
}

// The failure is reported through the command buffer: committing and waiting return as usual, and
// the error names the kernel that was refused.
TEST(ComputeCommands, MissingBindingEndsTheBufferWithAnError) {
    auto device = MTLCreateSystemDefaultDevice();
    auto work = texture2D(device, MTLPixelFormatRGBA32Float, 4, 4);
    auto commands = runKernel(device, "ApplySaturation", work, work, 4, 4);  // no parameter block
    ASSERT_TRUE(commands->error());
    EXPECT_NE(commands->error()->localizedDescription().find("ApplySaturation"), std::string::npos);
    EXPECT_EQ(commands->status(), MTLCommandBufferStatus::Error);
}

TEST(ComputeCommands, DispatchWithoutPipelineIsAnError) {
    auto device = MTLCreateSystemDefaultDevice();
    auto commands = device->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    encoder->dispatchThreadgroups({1, 1, 1}, {64, 16, 1});
    encoder->endEncoding();
    commands->commit();
    // Nothing waits here, so the error must be in place by the time commit returns.
    ASSERT_TRUE(commands->error());
}

TEST(ComputeCommands, ForcedFailureHitsTheNextCommitOnly) {
    auto device = MTLCreateSystemDefaultDevice();
    auto work = texture2D(device, MTLPixelFormatRGBA32Float, 2, 2);
    // Must come before runKernel, which commits inside. The kernel and bindings are valid, so the
    // forced failure is the one reason for the error; the second run shows it is used up.
    compute_testing::failNextCommandBuffer("device lost");
    auto failed = runKernel(device, "Swizzle", work, work, 2, 2);
    ASSERT_TRUE(failed->error());
    EXPECT_EQ(failed->error()->localizedDescription(), "device lost");
    EXPECT_FALSE(runKernel(device, "Swizzle", work, work, 2, 2)->error());
}

TEST(ComputeCommands, BoundResourcesLiveUntilTheCommandHasRun) {
    auto device = MTLCreateSystemDefaultDevice();
    auto commands = device->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    // A weak pointer observes the texture without keeping it alive.
    std::weak_ptr<MTLTexture> watch;
    auto out = texture2D(device, MTLPixelFormatRGBA32Float, 1, 1);
    {
        auto in = texture2D(device, MTLPixelFormatRGBA32Float, 1, 1);
        const float v[4] = {0.5f, 0.25f, 0.125f, 1.0f};
        in->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, v, 16);
        watch = in;
        encoder->setComputePipelineState(pipeline(device, "CopyTexture"));
        // Bound by copy. When the block ends the local pointer goes, and what the command holds is
        // the last owner.
        encoder->setTexture(in, 0);
        encoder->setTexture(out, 1);
        encoder->dispatchThreadgroups({1, 1, 1}, {64, 16, 1});
        encoder->endEncoding();
    }
    EXPECT_FALSE(watch.expired()) << "the encoded command holds its texture";
    commands->commit();
    commands->waitUntilCompleted();
    // `commands` still exists at this point, so it is completion that frees the texture, not the
    // destruction of the buffer.
    EXPECT_TRUE(watch.expired()) << "released once the command has run";
    float px[4];
    out->getBytes(px, 16, MTLRegionMake2D(0, 0, 1, 1), 0);
    // The right value shows that the input's pixels were still there when the kernel ran, after
    // the test had let go of them.
    EXPECT_EQ(px[1], 0.25f);
}

TEST(ComputeCommands, SeveralThreadsCommitAtOnce) {
    auto device = MTLCreateSystemDefaultDevice();
    std::vector<std::thread> threads;
    // One slot per thread, so the counts need no lock; they are read after all threads have
    // joined.
    std::vector<int> failures(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            // Textures belong to one thread while the device is shared, which makes the device and
            // what lies behind it the thing under test: 30 command buffers, each with its own
            // queue.
            auto a = texture2D(device, MTLPixelFormatRGBA16Float, 130, 40);
            auto b = texture2D(device, MTLPixelFormatRGBA32Float, 130, 40);
            for (int i = 0; i < 5; ++i)
                if (runKernel(device, "CopyTexture", a, b, 130, 40)->error()) ++failures[t];
        });
    }
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
