// Renders on several threads at once: the same image as one thread, no refusal from the host's
// own threads, a bounded number of renders in flight per GPU, and a GPU attached after the first
// render.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "gpu/fx_mtl_device_cache.h"
#include "platform/compute/compute_testing.h"
#include "platform/compute/mtl_device.h"
#include "platform/host/host_frame_render.h"
#include "platform/log/shr_log.h"
#include "tests/gpu/render/render_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rendertest;

std::optional<HostFrame> RenderWith(FxHostInstance& instance, const HostFrame& source, unsigned threads, FxError* error,
                                    int tileSize = 48) {
    FrameRenderOptions options;
    options.tileSize = tileSize;
    options.threads = threads;
    return RenderFrameInTiles(instance, source, options, error);
}

// The whole grade on many tiles at once on eight threads gives the image one thread gives.
TEST(RenderConcurrency, EightThreadsGiveTheImageOfOne) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    for (auto [name, value] : {std::pair{"3", "2"},
                               {"5", "3"},
                               {"7", "0.7"},
                               {"8", "300"},
                               {"9", "4"},
                               {"16", "0.4"},
                               {"18", "0.2"},
                               {"21", "0.45"},
                               {"23", "0.6"},
                               {"24", "130"},
                               {"26", "0.45"}}) {
        Set(host, *instance, name, value);
    }
    const int width = 400, height = 260;
    const HostFrame source = FrameOf(width, height, HostPixelFormat::RGBA16F, Chart(width, height));
    FxError error;
    const std::optional<HostFrame> one = RenderWith(*instance, source, 1, &error);
    ASSERT_TRUE(one) << error.text();
    for (int round = 0; round < 3; ++round) {
        const std::optional<HostFrame> eight = RenderWith(*instance, source, 8, &error);
        ASSERT_TRUE(eight) << error.text();
        EXPECT_EQ(eight->bytes(), one->bytes()) << "round " << round;
    }
    EXPECT_NE(one->bytes(), source.bytes());  // the grade did change the picture
}

// Eight host threads on many small tiles never ask the GPU for more renders than it has queues:
// no tile is turned away (nothing logged), and every tile is rendered.
TEST(RenderConcurrency, ManyTilesOnEightThreadsMeetNoRefusal) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    for (auto [name, value] : {std::pair{"3", "2"}, {"5", "3"}, {"24", "130"}}) Set(host, *instance, name, value);
    const int width = 240, height = 160;
    const HostFrame source = FrameOf(width, height, HostPixelFormat::RGBA16F, Chart(width, height));
    FxError error;
    const std::optional<HostFrame> one = RenderWith(*instance, source, 1, &error, 8);
    ASSERT_TRUE(one) << error.text();

    hvtest::TempDir logs;
    shrResetLogForTesting();
    shrSetLogFileName(logs.file("render.log").c_str());
    const std::optional<HostFrame> eight = RenderWith(*instance, source, 8, &error, 8);  // 600 tiles
    shrLog("rendered\n");
    shrResetLogForTesting();
    ASSERT_TRUE(eight) << error.text();
    EXPECT_EQ(eight->bytes(), one->bytes());
    const std::string log = hvtest::read_file(logs.file("render.log"));
    EXPECT_EQ(log.find("Failed to get command queue"), std::string::npos) << log.substr(0, 400);
    EXPECT_NE(log.find("rendered"), std::string::npos);
}

// With the five command queues of a GPU in use, a sixth render fails at once with the no-queue
// error (101000): it comes back while every queue stays taken, so it never waited for one. Once a
// queue is back, the next render succeeds.
TEST(RenderConcurrency, SixthRenderOnOneGPUFailsAtOnce) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    auto plugIn = PlugInOf(*instance);
    const std::shared_ptr<MTLDevice> device = MTLCreateSystemDefaultDevice();
    const HostFrame frame = FrameOf(32, 16, HostPixelFormat::RGBA32F, Chart(32, 16));
    const FxRect bounds{0, 0, 32, 16};
    const auto source = MakeSourceTile(device, frame, bounds);
    const auto destination = MakeDestinationTile(device, HostPixelFormat::RGBA32F, bounds, bounds);
    std::vector<std::uint8_t> state;
    ASSERT_TRUE(plugIn->pluginStateAtTimeQuality(&state, host.currentTime(), 0, nullptr));

    FxMTLDeviceCache& cache = *FxMTLDeviceCache::deviceCache();
    std::vector<std::shared_ptr<MTLCommandQueue>> inFlight;
    while (auto queue = cache.commandQueueWithRegistryID(device->registryID())) inFlight.push_back(queue);
    ASSERT_EQ(inFlight.size(), 5u);

    FxError error;
    // On a thread of its own, so that a render waiting for a queue shows as one that never came
    // back (the wait is a backstop against a hung test, not a measure of speed).
    std::future<bool> rendered = std::async(std::launch::async, [&] {
        return plugIn->renderDestinationImage(*destination, {source.get()}, state, host.currentTime(), &error);
    });
    if (rendered.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        for (const auto& queue : inFlight) cache.returnCommandQueueToCache(queue);
        rendered.wait();
        FAIL() << "the render waited for a command queue";
    }
    EXPECT_FALSE(rendered.get());
    EXPECT_EQ(error.domain, FxPlugErrorDomain);
    EXPECT_EQ(error.code, 101000);
    EXPECT_EQ(error.localizedDescription, "Unable to get command queue in -render. May need to increase cache size.");

    cache.returnCommandQueueToCache(inFlight.back());
    inFlight.pop_back();
    EXPECT_TRUE(plugIn->renderDestinationImage(*destination, {source.get()}, state, host.currentTime(), &error))
        << error.text();
    for (const auto& queue : inFlight) cache.returnCommandQueueToCache(queue);
}

// A tile on a GPU that the device cache has not met is rendered on that GPU, never reported done
// without output.
TEST(RenderConcurrency, TileOnANewGPUIsRenderedOnIt) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    Set(host, *instance, "24", "0");  // saturation 0: a visible change
    std::vector<std::uint8_t> state;
    ASSERT_TRUE(PlugInOf(*instance)->pluginStateAtTimeQuality(&state, host.currentTime(), 0, nullptr));
    FxMTLDeviceCache::deviceCache();  // the cache exists before the GPU appears
    const std::shared_ptr<MTLDevice> device = compute_testing::attachDevice();

    const HostFrame frame = FrameOf(20, 10, HostPixelFormat::RGBA32F, Chart(20, 10));
    const FxRect bounds{0, 0, 20, 10};
    const auto source = MakeSourceTile(device, frame, bounds);
    const auto destination = MakeDestinationTile(device, HostPixelFormat::RGBA32F, bounds, bounds);
    FxError error;
    ASSERT_TRUE(
        PlugInOf(*instance)->renderDestinationImage(*destination, {source.get()}, state, host.currentTime(), &error))
        << error.text();
    HostFrame out(20, 10, HostPixelFormat::RGBA32F);
    CopyTileToFrame(device, *destination, &out);
    const std::vector<float> rgba = out.toRGBAFloat();
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_EQ(rgba[i], rgba[i + 1]) << "pixel " << i / 4 << " is not grey";
        ASSERT_EQ(rgba[i + 3], 1.0f);
    }
}

}  // namespace
