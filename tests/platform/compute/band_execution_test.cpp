// Command buffers run band by band: which buffers may, and the same bytes as step by step.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gpu/kernel_params.h"
#include "platform/compute/band_execution.h"
#include "platform/compute/compute_testing.h"
#include "platform/compute/metal.h"

namespace {

using Dispatch = MTLCommandBuffer::Dispatch;

// The error object is dropped, so the returned pointer is all a caller has to go by. Each call
// makes a new pipeline from the default library.
std::shared_ptr<MTLComputePipelineState> pipeline(const char* name) {
    auto device = MTLCreateSystemDefaultDevice();
    std::shared_ptr<const MTLError> error;
    return device->newComputePipelineStateWithFunction(device->newDefaultLibrary()->newFunctionWithName(name), &error);
}

std::shared_ptr<MTLTexture> texture(MTLPixelFormat format, NSUInteger w, NSUInteger h) {
    auto d = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false);
    return MTLCreateSystemDefaultDevice()->newTextureWithDescriptor(d);
}

std::shared_ptr<MTLBuffer> bytes(const void* data, NSUInteger length) {
    return MTLCreateSystemDefaultDevice()->newBufferWithBytes(data, length, MTLResourceStorageModeManaged);
}

// A step over a w x h grid of 64 x 16 threadgroups.
Dispatch step(const char* kernel, std::shared_ptr<MTLTexture> in, std::shared_ptr<MTLTexture> out, NSUInteger w,
              NSUInteger h, std::vector<std::pair<int, std::shared_ptr<MTLBuffer>>> buffers = {},
              std::shared_ptr<MTLTexture> extra = nullptr) {
    // Fills the dispatch record directly, without a command encoder, so a test can inspect or
    // alter it before it is appended. Slot 0 is the input, slot 1 the output, and slot 2 an extra
    // texture such as the cube of Apply3dLUT.
    Dispatch d;
    d.pipeline = pipeline(kernel);
    d.textures[0] = std::move(in);
    d.textures[1] = std::move(out);
    d.textures[2] = std::move(extra);
    for (auto& [index, buffer] : buffers) d.buffers[index] = std::move(buffer);
    // Rounds up so that the grid covers the edge texels: 100 x 70 gives 2 x 5 groups, which is 128
    // x 80 threads.
    d.threadgroups = {(w + 63) / 64, (h + 15) / 16, 1};
    d.threadsPerThreadgroup = {64, 16, 1};
    return d;
}

// A 17-point cube that bends every channel by the others, so that a lookup of a wrong pixel or
// a wrong lattice cell shows.
std::shared_ptr<MTLTexture> bendingCube() {
    constexpr unsigned n = 17;
    MTLTextureDescriptor d;
    d.textureType = MTLTextureType3D;
    d.width = d.height = d.depth = n;
    auto cube = MTLCreateSystemDefaultDevice()->newTextureWithDescriptor(d);
    std::vector<float> texels;
    // Red runs fastest and blue slowest, the order that the row and image strides of the upload
    // below expect.
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r) {
                // Dividing by n - 1 puts the lattice ends at exactly 0 and 1; index 8 gives 0.5.
                // The float divisor keeps this from being integer division.
                const float x = r / (n - 1.0f), y = g / (n - 1.0f), z = b / (n - 1.0f);
                // The far corner (1, 1, 1) becomes (1.1, 1.0, 0.9), so the cube also leaves the 0
                // to 1 range.
                texels.insert(texels.end(), {x * x + 0.1f * z, 0.8f * y + 0.2f * x * z, z * (1.2f - 0.3f * y), 1});
            }
    // A texel is four floats, 16 bytes: 272 bytes to a row and 4624 to an image.
    cube->replaceRegion(MTLRegionMake3D(0, 0, 0, n, n, n), 0, 0, texels.data(), n * 16, n * n * 16);
    return cube;
}

// Judges lists of dispatches without running them. Bands are allowed when a step needs no more
// than its own rows of what earlier steps wrote; each refused case breaks one condition.
TEST(BandExecution, OnlyBuffersThatStayInTheirRowsRunInBands) {
    const NSUInteger w = 100, h = 70;
    auto source = texture(MTLPixelFormatRGBA16Float, w, h);
    auto work = texture(MTLPixelFormatRGBA32Float, w, h);
    auto other = texture(MTLPixelFormatRGBA32Float, w, h);
    auto out = texture(MTLPixelFormatRGBA16Float, w, h);
    const SaturationParams saturation{1.2f};
    const HistogramParams block{480, 480, 20};
    auto histogram = MTLCreateSystemDefaultDevice()->newBufferWithLength(480 * 20 * 4, 0);
    // These lambdas build a new Dispatch per call, so altering one case's step leaves the others
    // as they were.
    const auto copyIn = [&] { return step("CopyTexture", source, work, w, h); };
    const auto saturate = [&] {
        return step("ApplySaturation", work, work, w, h, {{0, bytes(&saturation, sizeof saturation)}});
    };
    const auto reduce = [&] {
        return step("ResizeForHistogram", work, work, w, h, {{0, histogram}, {1, bytes(&block, sizeof block)}});
    };
    const auto copyOut = [&] { return step("CopyTexture", work, out, w, h); };

    struct Case {
        const char* name;
        std::vector<Dispatch> dispatches;
        bool banded;
    };
    // 70 rows need 5 groups of 16; asking for 6 makes this step's grid differ from its
    // neighbours'.
    Dispatch otherGrid = saturate();
    otherGrid.threadgroups.height += 1;
    // Bindings and grid stay valid here, so the problem text is what has to cause the refusal.
    Dispatch problem = saturate();
    problem.problem = "texture index 9 is out of range";
    // The two Apply3dLUT cases differ in what is bound. Reading `work` whole would meet rows that
    // later bands have yet to write, while `other` is complete before the buffer starts. Likewise
    // a buffer filled by the histogram step is finished only after the last band, so another step
    // may neither read nor write it.
    const Case cases[] = {
        {"copy in, grade, histogram, copy out", {copyIn(), saturate(), reduce(), copyOut()}, true},
        {"a single step", {saturate()}, false},
        {"a step over another grid", {copyIn(), otherGrid, copyOut()}, false},
        {"a step that declares nothing",
         {copyIn(), step("Apply3dLUTBuffers", other, nullptr, w, h, {{0, histogram}}), copyOut()},
         false},
        {"a texture read whole after a step wrote it",
         {copyIn(), step("Apply3dLUT", other, work, w, h, {}, work), copyOut()},
         false},
        {"a texture read whole that no step writes",
         {copyIn(), step("Apply3dLUT", work, work, w, h, {}, other), copyOut()},
         true},
        {"a written buffer read by another step",
         {copyIn(), reduce(), step("ApplySaturation", work, work, w, h, {{0, histogram}})},
         false},
        {"two steps writing one buffer", {copyIn(), reduce(), reduce()}, false},
        {"an encoding problem", {copyIn(), problem, copyOut()}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(compute_detail::canRunInBands(c.dispatches), c.banded) << c.name;
}

// A frame of w x h through copy in, reordering, four grading steps (one of them a cube that it
// reads whole), the histogram and copy out, run band by band or step by step; the tile's bytes and
// the histogram's (its buffer filled with `histogramFill` before).
struct Outcome {
    std::vector<uint8_t> tile;
    std::vector<uint8_t> histogram;
    // Stays empty when the command buffer ended without an error.
    std::string error;
    // Taken from the counter of banded buffers, not from what the caller asked for, so a silent
    // fall back to step by step shows.
    bool banded = false;
};

// Forces the mode with 1 or 0 for this one buffer and sets it to -1 after the run, so that the
// forced choice does not carry over into later tests.
Outcome RunChain(MTLPixelFormat format, NSUInteger w, NSUInteger h, bool bands, bool refuseLast = false,
                 uint8_t histogramFill = 0xAB) {
    compute_testing::setBandExecution(bands ? 1 : 0);
    const NSUInteger texel = MTLPixelFormatBytesPerTexel(format);
    std::vector<uint8_t> pixels(w * h * texel);
    // The i / 7 term keeps the pattern from simply repeating every 251 bytes; byte 7 is (259 + 1)
    // % 251 = 9. Misplaced rows or texels therefore change the result.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 37 + i / 7) % 251);
    if (format == MTLPixelFormatRGBA16Float) {  // finite halves in [0, 2)
        // Odd bytes are the high halves of little-endian values. The mask clears the sign and the
        // top exponent bit, so the largest possible pattern, 0x3fff, is just under 2 and no NaN or
        // infinity arises.
        for (std::size_t i = 1; i < pixels.size(); i += 2) pixels[i] &= 0x3f;
    } else if (format == MTLPixelFormatRGBA32Float) {
        // A top byte of 0x3f gives floats from 0.5 to just under 2, again finite.
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0x3f;
    }
    auto source = texture(format, w, h);
    source->replaceRegion(MTLRegionMake2D(0, 0, w, h), 0, pixels.data(), w * texel);
    auto work = texture(MTLPixelFormatRGBA32Float, w, h);
    auto out = texture(format, w, h);
    const SaturationParams saturation{1.3f};
    const ExposureParams exposure{0.7f, 0, {}, 0.0f};
    const LevelsParams levels{0.05f, 0.45f, 0.9f};
    const auto cube = bendingCube();
    const HistogramParams block{480, 480, 33};
    auto histogram = MTLCreateSystemDefaultDevice()->newBufferWithLength(480 * 33 * 4, 0);
    // The known fill makes bytes that the histogram step leaves alone visible in the outcome.
    std::memset(histogram->contents(), histogramFill, histogram->length());

    auto commands = MTLCreateSystemDefaultDevice()->newCommandQueue()->commandBuffer();
    // The order matters: all steps between the copies work in place on `work`, the histogram sees
    // the graded pixels, and the second Swizzle undoes the first before the copy out.
    for (Dispatch d : {step("CopyTexture", source, work, w, h), step("Swizzle", work, work, w, h),
                       step("ApplySaturation", work, work, w, h, {{0, bytes(&saturation, sizeof saturation)}}),
                       step("ApplyExposure", work, work, w, h, {{0, bytes(&exposure, sizeof exposure)}}),
                       step("ApplyLevels", work, work, w, h, {{0, bytes(&levels, sizeof levels)}}),
                       step("Apply3dLUT", work, work, w, h, {}, cube),
                       step("ResizeForHistogram", work, work, w, h, {{0, histogram}, {1, bytes(&block, sizeof block)}}),
                       step("Swizzle", work, work, w, h), step("CopyTexture", work, out, w, h)})
        commands->append(std::move(d));
    // Appended after the copy out, so the tile is already written by the time this step is
    // refused.
    if (refuseLast) commands->append(step("ApplySaturation", work, work, w, h));  // no parameter block
    // The counter runs on across command buffers, so the difference over this commit is what
    // tells.
    const auto before = compute_testing::commandBuffersRunInBands();
    commands->commit();
    commands->waitUntilCompleted();
    compute_testing::setBandExecution(-1);

    Outcome o;
    o.banded = compute_testing::commandBuffersRunInBands() > before;
    if (commands->error()) o.error = commands->error()->localizedDescription();
    o.tile.resize(w * h * texel);
    out->getBytes(o.tile.data(), w * texel, MTLRegionMake2D(0, 0, w, h), 0);
    const auto* h8 = static_cast<const uint8_t*>(histogram->contents());
    o.histogram.assign(h8, h8 + histogram->length());
    return o;
}

TEST(BandExecution, BandsGiveTheBytesOfStepByStep) {
    // Many bands, the last one short, and a grid that overshoots the texture on both axes.
    for (MTLPixelFormat format : {MTLPixelFormatBGRA8Unorm, MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA32Float}) {
        SCOPED_TRACE(format);
        // 301 x 533 needs 5 x 34 threadgroups, which span 320 x 544 threads.
        const Outcome steps = RunChain(format, 301, 533, false);
        const Outcome bands = RunChain(format, 301, 533, true);
        // Both flags are checked because comparing two runs of the same mode would prove nothing.
        EXPECT_FALSE(steps.banded);
        EXPECT_TRUE(bands.banded);
        EXPECT_EQ(bands.error, "");
        EXPECT_EQ(bands.tile, steps.tile);
        EXPECT_EQ(bands.histogram, steps.histogram);
        // The earlier run started from 0xAB and this one from 0x00; a byte no step wrote would
        // keep its fill and differ.
        EXPECT_EQ(RunChain(format, 301, 533, true, false, 0x00).histogram, bands.histogram) << "every texel written";
    }
}

// A step that refuses its bindings ends the buffer as it does step by step: what came before it
// has run, and the buffer reports the refusal.
TEST(BandExecution, ARefusedStepEndsTheBufferAsStepByStep) {
    // The tiles must match as well as the messages: the refused step comes last, so all nine steps
    // before it have to have taken effect over the whole frame in both modes.
    const Outcome steps = RunChain(MTLPixelFormatRGBA16Float, 90, 40, false, true);
    const Outcome bands = RunChain(MTLPixelFormatRGBA16Float, 90, 40, true, true);
    EXPECT_NE(bands.error.find("ApplySaturation"), std::string::npos);
    EXPECT_EQ(bands.error, steps.error);
    EXPECT_EQ(bands.tile, steps.tile);
}

}  // namespace
