#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/compute/mtl_device.h"
#include "platform/host/device_render_slots.h"
#include "platform/host/host_frame_render.h"

namespace {

// A tileable effect that copies each source tile into its destination tile on the CPU, and
// records the tiles it was given and the threads it ran on.
class CopyEffect : public FxTileableEffect {
public:
    bool properties(FxProperties* properties, FxError*) override {
        *properties = {};
        return true;
    }
    bool addParametersWithError(FxError*) override { return true; }
    bool parameterChanged(std::uint32_t, CMTime, FxError*) override { return true; }
    const FxCustomParameterClass* classForCustomParameterID(std::uint32_t) override { return nullptr; }

    bool pluginStateAtTimeQuality(std::vector<std::uint8_t>* state, CMTime, std::uint32_t, FxError*) override {
        *state = {1, 2, 3};
        return true;
    }
    bool destinationImageRect(FxRect* rect, const std::vector<const FxImageTile*>& sources, const FxImageTile&,
                              const std::vector<std::uint8_t>&, CMTime, FxError*) override {
        *rect = sources[0]->imagePixelBounds();
        return true;
    }
    bool sourceTileRect(FxRect* rect, std::uint32_t, const std::vector<const FxImageTile*>&, FxRect destinationTile,
                        const FxImageTile&, const std::vector<std::uint8_t>&, CMTime, FxError*) override {
        *rect = destinationTile;
        rect->left -= reachLeft;
        return true;
    }
    bool renderDestinationImage(const FxImageTile& destination, const std::vector<const FxImageTile*>& sources,
                                const std::vector<std::uint8_t>& state, CMTime, FxError* error) override {
        {
            std::unique_lock<std::mutex> guard(lock);
            tiles.push_back(destination.tilePixelBounds());
            threads.insert(std::this_thread::get_id());
            if (state != std::vector<std::uint8_t>{1, 2, 3}) badStates++;
            // Holds the first calls until `meetInside` of them are inside at once (or a while
            // has passed), so a test sees the calls overlap.
            mostInside = std::max(mostInside, ++inside);
            met.notify_all();
            met.wait_for(guard, holdFor, [this] { return mostInside >= meetInside; });
            --inside;
        }
        if (failAt >= 0 && calls++ == failAt) {
            FxStoreErrorDescription(error, 101003, "tile failed");
            return false;
        }
        const auto device = HostDeviceWithRegistryID(destination.deviceRegistryID());
        const auto in = sources[0]->metalTextureForDevice(device);
        const auto out = destination.metalTextureForDevice(device);
        if (!in || !out) {
            FxStoreErrorDescription(error, 101002, "no texture");
            return false;
        }
        const std::size_t rowBytes = out->bytesPerRow();
        std::vector<std::uint8_t> pixels(rowBytes * out->height());
        const MTLRegion region = MTLRegionMake2D(0, 0, out->width(), out->height());
        in->getBytes(pixels.data(), rowBytes, region, 0);
        out->replaceRegion(region, 0, pixels.data(), rowBytes);
        return true;
    }

    std::mutex lock;
    std::vector<FxRect> tiles;
    std::set<std::thread::id> threads;
    std::condition_variable met;
    int inside = 0;
    int mostInside = 0;
    int meetInside = 0;
    std::chrono::milliseconds holdFor{5000};
    int badStates = 0;
    int failAt = -1;
    // Columns of source the effect reaches to the left of each tile: with 1, each output pixel is
    // the source pixel to its left (zero at the left edge).
    int reachLeft = 0;
    std::atomic<int> calls{0};
};

// A frame whose every pixel is different, so a misplaced tile shows.
HostFrame Gradient(int width, int height, HostPixelFormat format) {
    std::vector<float> rgba(4 * width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* p = &rgba[4 * (y * width + x)];
            p[0] = (x + 1) / float(width + 1);
            p[1] = (y + 1) / float(height + 1);
            p[2] = ((x * 7 + y * 3) % 11) / 10.0f;
            p[3] = 1.0f;
        }
    }
    return HostFrame::fromRGBAFloat(width, height, format, rgba.data());
}

struct Rendered {
    std::optional<HostFrame> frame;
    std::shared_ptr<CopyEffect> effect;
    FxError error;
};

template <class Source>
Rendered Render(Source&& source, FrameRenderOptions options, int failAt = -1, int meetInside = 0, int reachLeft = 0,
                std::chrono::milliseconds holdFor = std::chrono::seconds(5)) {
    auto effect = std::make_shared<CopyEffect>();
    effect->failAt = failAt;
    effect->meetInside = meetInside;
    effect->reachLeft = reachLeft;
    effect->holdFor = holdFor;
    FxHost host([effect](std::shared_ptr<PROAPIAccessing>) { return effect; });
    auto instance = host.createInstance(nullptr);
    Rendered rendered;
    rendered.effect = effect;
    rendered.frame = RenderFrameInTiles(*instance, std::forward<Source>(source), options, &rendered.error);
    return rendered;
}

TEST(HostFrameRender, EveryFormatComesBackWhole) {
    for (HostPixelFormat format : {HostPixelFormat::BGRA8, HostPixelFormat::RGBA16F, HostPixelFormat::RGBA32F}) {
        const HostFrame source = Gradient(37, 23, format);
        const Rendered rendered = Render(source, FrameRenderOptions{.tileSize = 8, .threads = 4});
        ASSERT_TRUE(rendered.frame) << rendered.error.text();
        EXPECT_EQ(rendered.frame->bytes(), source.bytes());
        EXPECT_EQ(rendered.effect->badStates, 0);
    }
}

// Tiles cover the output once, are at most the tile size, and use bottom-left-origin bounds.
TEST(HostFrameRender, TilesCoverTheFrameOnce) {
    const HostFrame source = Gradient(37, 23, HostPixelFormat::RGBA32F);
    const Rendered rendered = Render(source, FrameRenderOptions{.tileSize = 8, .threads = 8});
    ASSERT_TRUE(rendered.frame);
    std::vector<int> covered(37 * 23, 0);
    for (const FxRect& tile : rendered.effect->tiles) {
        EXPECT_GT(tile.width(), 0);
        EXPECT_GT(tile.height(), 0);
        EXPECT_LE(tile.width(), 8);
        EXPECT_LE(tile.height(), 8);
        for (int y = tile.bottom; y < tile.top; ++y) {
            for (int x = tile.left; x < tile.right; ++x) covered[y * 37 + x]++;
        }
    }
    EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int n) { return n == 1; }));
    EXPECT_EQ(rendered.effect->tiles.size(), 5u * 3u);
    // The full-size tiles start at the top: the short row of tiles is the bottom one.
    const auto bottomRow = std::count_if(rendered.effect->tiles.begin(), rendered.effect->tiles.end(),
                                         [](const FxRect& t) { return t.bottom == 0 && t.height() == 7; });
    EXPECT_EQ(bottomRow, 5);
}

TEST(HostFrameRender, ManyThreadsGiveTheImageOfOne) {
    const HostFrame source = Gradient(200, 120, HostPixelFormat::RGBA16F);
    const Rendered one = Render(source, FrameRenderOptions{.tileSize = 16, .threads = 1});
    const Rendered eight =
        Render(source, FrameRenderOptions{.tileSize = 16, .threads = 8}, -1, /*meetInside=*/kRendersPerDevice);
    ASSERT_TRUE(one.frame && eight.frame);
    EXPECT_EQ(one.frame->bytes(), eight.frame->bytes());
    EXPECT_EQ(one.effect->threads.size(), 1u);
    EXPECT_EQ(one.effect->mostInside, 1);
    EXPECT_EQ(eight.effect->mostInside, int(kRendersPerDevice));  // that many tile renders overlapped
}

// Eight threads never have more tiles in the effect at once on one GPU than it has command
// queues: the effect holds every call until one more than that would be inside, which never
// happens (each call gives up waiting after a short while).
TEST(HostFrameRender, NoMoreRendersInFlightOnAGPUThanItsQueues) {
    const HostFrame source = Gradient(64, 48, HostPixelFormat::RGBA32F);
    const Rendered eight = Render(source, FrameRenderOptions{.tileSize = 16, .threads = 8}, -1,
                                  /*meetInside=*/kRendersPerDevice + 1, 0, std::chrono::milliseconds(40));
    ASSERT_TRUE(eight.frame) << eight.error.text();
    EXPECT_EQ(eight.frame->bytes(), source.bytes());
    EXPECT_EQ(eight.effect->mostInside, int(kRendersPerDevice));
    EXPECT_EQ(DeviceRendersInFlight(MTLCreateSystemDefaultDevice()->registryID()), 0u);
}

// A source frame handed over renders into its own memory when each tile needs only its own pixels,
// and into a frame of its own when tiles reach into their neighbours (which, rendered first, would
// otherwise have overwritten what a later tile reads); the pictures are those of a kept source.
TEST(HostFrameRender, AHandedOverSourceIsRenderedInPlaceOnlyWhenTilesKeepToThemselves) {
    for (const int reachLeft : {0, 1}) {
        SCOPED_TRACE(reachLeft);
        const HostFrame kept = Gradient(37, 23, HostPixelFormat::RGBA32F);
        const FrameRenderOptions options{.tileSize = 8, .threads = 1};
        const Rendered expected = Render(kept, options, -1, 0, reachLeft);
        HostFrame handed = kept;
        const std::uint8_t* memory = handed.bytes().data();
        const Rendered rendered = Render(std::move(handed), options, -1, 0, reachLeft);
        ASSERT_TRUE(expected.frame && rendered.frame) << rendered.error.text();
        EXPECT_EQ(rendered.frame->bytes(), expected.frame->bytes());
        EXPECT_EQ(rendered.frame->bytes().data() == memory, reachLeft == 0);
        if (reachLeft == 1) {
            EXPECT_NE(expected.frame->bytes(), kept.bytes());  // the shift shows
        }
    }
}

TEST(HostFrameRender, FailuresAreReported) {
    const HostFrame source = Gradient(64, 64, HostPixelFormat::RGBA32F);
    const Rendered failed = Render(source, FrameRenderOptions{.tileSize = 16, .threads = 4}, /*failAt=*/3);
    EXPECT_FALSE(failed.frame);
    EXPECT_EQ(failed.error.code, 101003);
    EXPECT_EQ(failed.error.text(), "tile failed");

    const Rendered noDevice = Render(source, FrameRenderOptions{.deviceRegistryID = 0xdead});
    EXPECT_FALSE(noDevice.frame);
    EXPECT_EQ(noDevice.error.domain, FxHostErrorDomain);

    const Rendered noTiles = Render(source, FrameRenderOptions{.tileSize = 0});
    EXPECT_FALSE(noTiles.frame);
}

TEST(HostFrameRender, AnEffectThatDoesNotRenderTilesFails) {
    class NotTileable : public FxEffect {
    public:
        bool properties(FxProperties* p, FxError*) override { return (*p = {}), true; }
        bool addParametersWithError(FxError*) override { return true; }
        bool parameterChanged(std::uint32_t, CMTime, FxError*) override { return true; }
        const FxCustomParameterClass* classForCustomParameterID(std::uint32_t) override { return nullptr; }
    };
    FxHost host([](std::shared_ptr<PROAPIAccessing>) { return std::make_shared<NotTileable>(); });
    auto instance = host.createInstance(nullptr);
    FxError error;
    EXPECT_FALSE(RenderFrameInTiles(*instance, Gradient(4, 4, HostPixelFormat::BGRA8), {}, &error));
    EXPECT_EQ(error.text(), "The effect does not render tiles.");
}

TEST(HostFrameRender, ATileGivesItsTextureOnlyToItsOwnDevice) {
    const auto device = HostDeviceWithRegistryID(0);
    ASSERT_NE(device, nullptr);
    const HostFrame frame = Gradient(4, 4, HostPixelFormat::RGBA32F);
    const auto tile = MakeSourceTile(device, frame, FxRect{0, 0, 4, 4});
    ASSERT_NE(tile, nullptr);
    EXPECT_NE(tile->metalTextureForDevice(device), nullptr);
    EXPECT_EQ(tile->metalTextureForDevice(nullptr), nullptr);
    auto other = std::make_shared<MTLDevice>(device->registryID() + 1, "other");
    EXPECT_EQ(tile->metalTextureForDevice(other), nullptr);
    EXPECT_EQ(tile->ioSurface()->pixelFormat(), kFxSurfaceFormat_RGBA32F);
}

// A tile hanging over the frame's edges holds the frame's pixels where they meet and zeros
// elsewhere, and gives back only the part inside the frame.
TEST(HostFrameRender, TilesOverTheFramesEdgesHoldZerosOutsideIt) {
    const auto device = HostDeviceWithRegistryID(0);
    const int width = 6, height = 5;
    const HostFrame frame = Gradient(width, height, HostPixelFormat::RGBA16F);
    const std::size_t pixel = BytesPerPixel(frame.format());
    for (const FxRect bounds : {FxRect{-2, -1, 3, 3}, FxRect{4, 3, 9, 7}, FxRect{-1, -1, 8, 7}, FxRect{7, 0, 9, 2}}) {
        SCOPED_TRACE(testing::Message() << bounds.left << " " << bounds.bottom << " " << bounds.right << " "
                                        << bounds.top);
        const auto tile = MakeSourceTile(device, frame, bounds);
        ASSERT_NE(tile, nullptr);
        const auto texture = tile->metalTextureForDevice(device);
        std::vector<std::uint8_t> texels(pixel * bounds.width() * bounds.height());
        texture->getBytes(texels.data(), pixel * bounds.width(), MTLRegionMake2D(0, 0, bounds.width(), bounds.height()),
                          0);
        for (int row = 0; row < bounds.height(); ++row) {
            for (int column = 0; column < bounds.width(); ++column) {
                // Texture row 0 is the tile's top row; frame row 0 is the frame's top row.
                const int x = bounds.left + column, y = bounds.top - 1 - row;
                const bool inside = x >= 0 && x < width && y >= 0 && y < height;
                const std::uint8_t* got = texels.data() + pixel * (row * bounds.width() + column);
                const std::vector<std::uint8_t> want =
                    inside ? std::vector<std::uint8_t>(frame.row(height - 1 - y) + pixel * x,
                                                       frame.row(height - 1 - y) + pixel * (x + 1))
                           : std::vector<std::uint8_t>(pixel, 0);
                ASSERT_EQ(std::vector<std::uint8_t>(got, got + pixel), want) << column << ", " << row;
            }
        }
        // Back into a frame of zeros: the shared part, nothing else.
        HostFrame back(width, height, frame.format());
        CopyTileToFrame(device, *tile, &back);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inTile = x >= bounds.left && x < bounds.right && y >= bounds.bottom && y < bounds.top;
                const std::uint8_t* got = back.row(height - 1 - y) + pixel * x;
                const std::uint8_t* want = frame.row(height - 1 - y) + pixel * x;
                const std::vector<std::uint8_t> zero(pixel, 0);
                ASSERT_EQ(std::vector<std::uint8_t>(got, got + pixel),
                          inTile ? std::vector<std::uint8_t>(want, want + pixel) : zero)
                    << x << ", " << y;
            }
        }
    }
}

}  // namespace
