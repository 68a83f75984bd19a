// The edges of one render: tiles without pixels, a failed command buffer, the histogram and its
// bounds, project colour spaces outside 0..3, and values no camera curve can encode.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "gpu/data_manager.h"
#include "gpu/data_manager_metal.h"
#include "gpu/frame_histogram.h"
#include "gpu/fx_mtl_device_cache.h"
#include "gpu/pthread_lock_guard.h"
#include "platform/compute/compute_testing.h"
#include "platform/compute/mtl_device.h"
#include "platform/host/host_frame_render.h"
#include "tests/gpu/fake_clock.h"
#include "tests/gpu/render/render_fixture.h"
#include "tests/support/allocation_failure.h"

namespace {

using namespace rendertest;

// One tile of `frame` through the instance's plug-in, on the default GPU; with
// `failAllocationFrom`, the render's first allocation of at least that many bytes fails.
struct TileRender {
    bool ok = false;
    FxError error;
    std::vector<float> rgba;
    bool allocationFailed = false;
};
TileRender RenderOneTile(FxHost& host, FxHostInstance& instance, const HostFrame& frame, FxRect bounds,
                         std::size_t failAllocationFrom = 0) {
    TileRender result;
    const std::shared_ptr<MTLDevice> device = MTLCreateSystemDefaultDevice();
    std::vector<std::uint8_t> state;
    if (!PlugInOf(instance)->pluginStateAtTimeQuality(&state, host.currentTime(), 0, &result.error)) return result;
    const FxRect image{0, 0, frame.width(), frame.height()};
    const auto source = MakeSourceTile(device, frame, image);
    // A tile's bounds as given, over a texture of the whole image.
    const auto whole = MakeDestinationTile(device, frame.format(), image, image);
    const auto destination = std::make_unique<FxImageTile>(
        device->registryID(), bounds, image, whole->ioSurface()->pixelFormat(), whole->metalTextureForDevice(device));
    {
        std::optional<hvtest::FailLargeAllocation> outOfMemory;
        if (failAllocationFrom != 0) outOfMemory.emplace(failAllocationFrom);
        result.ok = PlugInOf(instance)->renderDestinationImage(*destination, {source.get()}, state, host.currentTime(),
                                                               &result.error);
        result.allocationFailed = outOfMemory && outOfMemory->fired();
    }
    if (result.ok && bounds.width() > 0 && bounds.height() > 0) {
        HostFrame out(frame.width(), frame.height(), frame.format());
        CopyTileToFrame(device, *destination, &out);
        result.rgba = out.toRGBAFloat();
    }
    return result;
}

TEST(RenderChain, HistogramRowsAreBoundedWhateverTheTileShape) {
    const struct {
        int width, height, rows;
    } cases[] = {{1920, 1080, 270}, {1000, 3000, 1440}, {481, 1, 0},  {2000, 1, 0},
                 {1, 4000, 4800},   {1, 1, 480},        {0, 1080, 0}, {-5, 10, 0}};
    for (const auto& c : cases) EXPECT_EQ(HistogramRowCount(c.width, c.height), c.rows) << c.width << "x" << c.height;
}

TEST(RenderChain, HistogramCountsColourBytesNotAlpha) {
    std::vector<std::uint8_t> texels(4 * kHistogramWidth, 0);
    texels[0] = 255, texels[1] = 0, texels[2] = 128, texels[3] = 7;
    const HistogramCounts counts = CountHistogram(texels.data(), 1);
    EXPECT_EQ(counts.red[255], 1u);
    EXPECT_EQ(counts.red[0], kHistogramWidth - 1);
    EXPECT_EQ(counts.green[0], kHistogramWidth);
    EXPECT_EQ(counts.blue[128], 1u);
    EXPECT_EQ(counts.blue[7] + counts.red[7] + counts.green[7], 0u);
}

// A tile without pixels is an error, not a render of nothing.
TEST(RenderChain, TileWithoutPixelsIsAnError) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    const HostFrame frame = FrameOf(8, 8, HostPixelFormat::RGBA32F, Chart(8, 8));
    const TileRender render = RenderOneTile(host, *instance, frame, FxRect{3, 0, 3, 8});
    EXPECT_FALSE(render.ok);
    EXPECT_EQ(render.error.code, 5);
}

// The histogram goes to the window after the first render of an instance, once; a one-pixel-wide
// tile renders with a bounded histogram.
TEST(RenderChain, FirstRenderHandsOverOneHistogram) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    Controller().reset();
    std::vector<float> column(4 * 3000, 0.5f);
    const HostFrame frame = FrameOf(1, 3000, HostPixelFormat::RGBA32F, column);
    ASSERT_TRUE(RenderOneTile(host, *instance, frame, FxRect{0, 0, 1, 3000}).ok);
    EXPECT_EQ(Controller().handOvers(), 1);
    EXPECT_EQ(Controller().red()[128], kHistogramWidth * 4800u);  // 0.5 rounds to 128
    ASSERT_TRUE(RenderOneTile(host, *instance, frame, FxRect{0, 0, 1, 3000}).ok);
    EXPECT_EQ(Controller().handOvers(), 1);
}

// A command buffer that fails hands no histogram over, returns the render-failed error (101003)
// with the command buffer's reason, and leaves the histogram for the next render.
TEST(RenderChain, FailedCommandBufferHandsNoHistogramOver) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    Set(host, *instance, "24", "50");  // a change asks for a histogram
    Controller().reset();
    const HostFrame frame = FrameOf(16, 9, HostPixelFormat::RGBA16F, Chart(16, 9));
    compute_testing::failNextCommandBuffer("the GPU went away");
    const TileRender failed = RenderOneTile(host, *instance, frame, FxRect{0, 0, 16, 9});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error.code, 101003);
    EXPECT_EQ(failed.error.localizedDescription, "Error: render failed: the GPU went away");
    EXPECT_EQ(Controller().handOvers(), 0);
    ASSERT_TRUE(RenderOneTile(host, *instance, frame, FxRect{0, 0, 16, 9}).ok);
    EXPECT_EQ(Controller().handOvers(), 1);
}

// Memory running out while the frame's objects are checked out fails that frame with the
// objects' error; nothing stays checked out and the host goes on: the next frame renders.
TEST(RenderChain, RunningOutOfMemoryInTheCheckOutFailsOnlyThatFrame) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    Set(host, *instance, "3", std::to_string(kCameraA.id));
    Set(host, *instance, "5", std::to_string(kCameraB.id));
    Set(host, *instance, "10", "1");  // colour-space conversion only: the packs and models are had
    const HostFrame frame = FrameOf(16, 9, HostPixelFormat::RGBA32F, Chart(16, 9));
    ASSERT_TRUE(RenderOneTile(host, *instance, frame, FxRect{0, 0, 16, 9}).ok);

    // Now the camera match: its composition's cube is the frame's first large allocation.
    Set(host, *instance, "10", "0");
    const TileRender failed = RenderOneTile(host, *instance, frame, FxRect{0, 0, 16, 9}, 1 << 20);
    EXPECT_TRUE(failed.allocationFailed);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error.code, 101002);

    const TileRender next = RenderOneTile(host, *instance, frame, FxRect{0, 0, 16, 9});
    ASSERT_TRUE(next.ok) << next.error.text();
}

// Whichever way a render ends (completed, its command buffer failed, no free command queue,
// memory running out in the check-out), every camera pack and GPU object it checked out is
// checked back in: an expiry pass once they have been idle drops them all.
TEST(RenderChain, EveryWayOutChecksEveryPackAndObjectBackIn) {
    FakeClock clock;
    GlobalData& record = *TestGlobalRecord();
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    // The camera match with white balance and the output transform: packs, models, the match's
    // cube, the white-balance matrix and the view LUT.
    for (auto [id, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {"3", std::to_string(kCameraA.id)}, {"5", std::to_string(kCameraB.id)}, {"8", "400"}, {"11", "1"}})
        Set(host, *instance, id, value);
    const HostFrame frame = FrameOf(16, 9, HostPixelFormat::RGBA32F, Chart(16, 9));
    FxMTLDeviceCache& queues = *FxMTLDeviceCache::deviceCache();
    const std::uint64_t gpu = MTLCreateSystemDefaultDevice()->registryID();
    std::vector<std::shared_ptr<MTLCommandQueue>> held;

    const struct {
        const char* what;
        std::function<void()> before;
        bool ok;
        std::size_t failAllocationFrom;
    } cases[] = {
        {"completed", [] {}, true, 0},
        {"command buffer failed", [] { compute_testing::failNextCommandBuffer("the GPU went away"); }, false, 0},
        {"no free command queue",
         [&] {
             for (std::size_t i = 0; i < FxMTLDeviceCacheItem::kCommandQueuePoolSize; ++i)
                 held.push_back(queues.commandQueueWithRegistryID(gpu));
         },
         false, 0},
        {"memory ran out in the check-out", [] {}, false, 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.set(record.nextExpiryTime + 1);  // past any expiry pass so far, on the real clock too
        c.before();
        const TileRender render = RenderOneTile(host, *instance, frame, FxRect{0, 0, 16, 9}, c.failAllocationFrom);
        for (const auto& queue : held) queues.returnCommandQueueToCache(queue);
        held.clear();
        EXPECT_EQ(render.ok, c.ok) << render.error.text();

        clock.advance(10000);
        PthreadLockGuard lock(record.renderLock);
        record.gpuCache->Expire(gpu);
        EXPECT_EQ(record.gpuCache->cachedObjectCount(), 0u);
        EXPECT_EQ(record.dataManager->cachedPackCount(), 0u);
    }
}

// A project colour space outside 0..3 is Rec.2020 (3) in every step: output transform and the
// way back to the host's space alike.
TEST(RenderChain, ProjectColourSpaceOutsideTheListIsRec2020) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    Set(host, *instance, "3", std::to_string(kCameraA.id));
    Set(host, *instance, "11", "1");
    const HostFrame frame = FrameOf(40, 20, HostPixelFormat::RGBA32F, Chart(40, 20));
    Set(host, *instance, "41", "3");
    const TileRender rec2020 = RenderOneTile(host, *instance, frame, FxRect{0, 0, 40, 20});
    ASSERT_TRUE(rec2020.ok) << rec2020.error.text();
    for (const char* value : {"5", "100"}) {
        Set(host, *instance, "41", value);
        const TileRender other = RenderOneTile(host, *instance, frame, FxRect{0, 0, 40, 20});
        ASSERT_TRUE(other.ok) << other.error.text();
        EXPECT_EQ(other.rgba, rec2020.rgba) << "project colour space " << value;
    }
    Set(host, *instance, "41", "2");
    EXPECT_NE(RenderOneTile(host, *instance, frame, FxRect{0, 0, 40, 20}).rgba, rec2020.rgba);
}

// Values below a curve's floor (the Cineon encoder has no value there), infinities and NaN run
// through every tool without a fault; an 8-bit tile comes back with valid bytes.
TEST(RenderChain, ValuesNoCurveCanEncodeAreSafe) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    for (auto [name, value] : {std::pair{"3", "4"},
                               {"7", "-1"},
                               {"8", "500"},
                               {"16", "0.5"},
                               {"18", "0.3"},
                               {"20", "0.2"},
                               {"21", "0.4"},
                               {"24", "150"},
                               {"25", "0.1"},
                               {"11", "1"},
                               {"41", "2"}}) {
        Set(host, *instance, name, value);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = {-5.0f, -0.5f, 0.2f, 1.0f, nan,   0.3f,   0.9f, 1.0f, inf,  -inf, 0.5f, 1.0f,
                                       0.7f,  0.1f,  nan,  1.0f, 1e30f, -1e30f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (HostPixelFormat format : {HostPixelFormat::RGBA32F, HostPixelFormat::RGBA16F, HostPixelFormat::BGRA8}) {
        const HostFrame frame = FrameOf(6, 1, format, values);
        const TileRender render = RenderOneTile(host, *instance, frame, FxRect{0, 0, 6, 1});
        ASSERT_TRUE(render.ok) << render.error.text();
        ASSERT_EQ(render.rgba.size(), values.size());
    }
}

}  // namespace
