#include "platform/host/host_frame_render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/compute/mtl_device.h"
#include "platform/host/device_render_slots.h"

namespace {

// Renders a tile, holding one of its GPU's render slots, so that the host's own threads never
// ask a GPU for more renders than it has queues. A tile the effect still turns away because
// every command queue of its GPU is busy (FxPlugErrorDomain 101000: the queues serve other work
// of the effect too, such as a LUT export) is handed to it again shortly after, as a host
// re-issues work the GPU could not take, after a pause that grows from 0.2 to 20 ms, for up to
// ten seconds. (Each render already spreads its work over every core, so fewer renders in flight
// cost no speed.)
bool RenderTileWhenGPUFree(FxTileableEffect& effect, const FxImageTile& destination,
                           const std::vector<const FxImageTile*>& sources, const std::vector<std::uint8_t>& state,
                           CMTime time, FxError* error) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        FxError attempt;
        bool rendered = false;
        {
            const DeviceRenderSlot slot(destination.deviceRegistryID());
            rendered = effect.renderDestinationImage(destination, sources, state, time, &attempt);
        }
        if (rendered) return true;
        if (attempt.domain != FxPlugErrorDomain || attempt.code != kFxError_NoCommandQueue ||
            std::chrono::steady_clock::now() > giveUp) {
            if (error != nullptr) *error = attempt;
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

HostPixelFormat FormatOfSurface(std::uint32_t surface) {
    if (surface == kFxSurfaceFormat_BGRA8) return HostPixelFormat::BGRA8;
    if (surface == kFxSurfaceFormat_RGBA32F) return HostPixelFormat::RGBA32F;
    return HostPixelFormat::RGBA16F;
}

// The frame's rows [firstRow, firstRow + rows) from the top for y-up bounds.
int TopRowOf(FxRect bounds, int imageHeight) { return imageHeight - bounds.top; }

std::shared_ptr<MTLTexture> NewTileTexture(const std::shared_ptr<MTLDevice>& device, HostPixelFormat format,
                                           FxRect bounds, bool everyTexelWrittenFirst = false) {
    if (!device || bounds.width() <= 0 || bounds.height() <= 0) return nullptr;
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
        TextureFormatOf(format), static_cast<NSUInteger>(bounds.width()), static_cast<NSUInteger>(bounds.height()),
        false);
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageShaderWrite;
    descriptor.everyTexelWrittenFirst = everyTexelWrittenFirst;
    return device->newTextureWithDescriptor(descriptor);
}

// The part of a tile that lies in the frame: its first column and row in the tile (row 0 the
// tile's top row), the same in the frame (row 0 the frame's top row), and its size; empty when
// they do not meet.
struct SharedRegion {
    int tileColumn = 0, tileRow = 0, frameColumn = 0, frameRow = 0, columns = 0, rows = 0;
    bool empty() const { return columns <= 0 || rows <= 0; }
};

SharedRegion SharedRegionOf(FxRect bounds, int frameWidth, int frameHeight) {
    SharedRegion shared;
    const int firstColumn = std::max(bounds.left, 0), lastColumn = std::min(bounds.right, frameWidth);
    const int topRow = TopRowOf(bounds, frameHeight);
    const int firstTileRow = std::max(0, -topRow), lastTileRow = std::min(bounds.height(), frameHeight - topRow);
    shared.tileColumn = firstColumn - bounds.left;
    shared.frameColumn = firstColumn;
    shared.columns = lastColumn - firstColumn;
    shared.tileRow = firstTileRow;
    shared.frameRow = topRow + firstTileRow;
    shared.rows = lastTileRow - firstTileRow;
    return shared;
}

MTLRegion TileRegionOf(const SharedRegion& shared) {
    return MTLRegionMake2D(static_cast<NSUInteger>(shared.tileColumn), static_cast<NSUInteger>(shared.tileRow),
                           static_cast<NSUInteger>(shared.columns), static_cast<NSUInteger>(shared.rows));
}

bool Fail(FxError* error, std::string text) {
    if (error != nullptr) *error = FxError{FxHostErrorDomain, 3, std::move(text), {}};
    return false;
}

}  // namespace

std::shared_ptr<MTLDevice> HostDeviceWithRegistryID(std::uint64_t registryID) {
    if (registryID == 0) return MTLCreateSystemDefaultDevice();
    for (const auto& device : MTLCopyAllDevices()) {
        if (device->registryID() == registryID) return device;
    }
    return nullptr;
}

std::unique_ptr<FxImageTile> MakeSourceTile(const std::shared_ptr<MTLDevice>& device, const HostFrame& frame,
                                            FxRect tileBounds) {
    // Only the part inside the frame is copied in, straight from its rows; the rest of a tile
    // that reaches past the frame is zeros.
    const SharedRegion shared = SharedRegionOf(tileBounds, frame.width(), frame.height());
    const bool wholeTileInFrame =
        !shared.empty() && shared.columns == tileBounds.width() && shared.rows == tileBounds.height();
    std::shared_ptr<MTLTexture> texture = NewTileTexture(device, frame.format(), tileBounds, wholeTileInFrame);
    if (!texture) return nullptr;
    if (!shared.empty()) {
        texture->replaceRegion(TileRegionOf(shared), 0,
                               frame.row(shared.frameRow) + BytesPerPixel(frame.format()) * shared.frameColumn,
                               frame.rowBytes());
    }
    const FxRect image{0, 0, frame.width(), frame.height()};
    return std::make_unique<FxImageTile>(device->registryID(), tileBounds, image, SurfaceFormatOf(frame.format()),
                                         std::move(texture));
}

std::unique_ptr<FxImageTile> MakeDestinationTile(const std::shared_ptr<MTLDevice>& device, HostPixelFormat format,
                                                 FxRect tileBounds, FxRect imageBounds) {
    std::shared_ptr<MTLTexture> texture = NewTileTexture(device, format, tileBounds);
    if (!texture) return nullptr;
    return std::make_unique<FxImageTile>(device->registryID(), tileBounds, imageBounds, SurfaceFormatOf(format),
                                         std::move(texture));
}

void CopyTileToFrame(const std::shared_ptr<MTLDevice>& device, const FxImageTile& tile, HostFrame* frame) {
    const std::shared_ptr<MTLTexture> texture = tile.metalTextureForDevice(device);
    if (!texture || FormatOfSurface(tile.ioSurface()->pixelFormat()) != frame->format()) return;
    const SharedRegion shared = SharedRegionOf(tile.tilePixelBounds(), frame->width(), frame->height());
    if (shared.empty()) return;
    texture->getBytes(frame->row(shared.frameRow) + BytesPerPixel(frame->format()) * shared.frameColumn,
                      frame->rowBytes(), TileRegionOf(shared), 0);
}

namespace {

// The render of the RenderFrameInTiles functions, into `destinationFrame`. With `reusable`, the
// source frame's own memory takes the output when every output tile needs exactly its own pixels
// of the source, in a frame of the same size: each tile then reads and writes only its own pixels,
// and no other tile touches them. Otherwise the output goes into a new frame.
bool RenderTiles(FxHostInstance& instance, const HostFrame& source, HostFrame* reusable,
                 const FrameRenderOptions& options, std::optional<HostFrame>& destinationFrame, FxError* error) {
    auto* effect = dynamic_cast<FxTileableEffect*>(instance.plugIn().get());
    if (effect == nullptr) return Fail(error, "The effect does not render tiles.");
    if (options.tileSize <= 0) return Fail(error, "The tile size must be positive.");
    const std::shared_ptr<MTLDevice> device = HostDeviceWithRegistryID(options.deviceRegistryID);
    if (!device) return Fail(error, "No device has the registry id " + std::to_string(options.deviceRegistryID) + ".");

    std::vector<std::uint8_t> state;
    if (!effect->pluginStateAtTimeQuality(&state, options.time, options.quality, error)) return false;

    // The whole input and output images, as the effect sees them when it chooses its output.
    const FxRect image{0, 0, source.width(), source.height()};
    const FxImageTile sourceImage(device->registryID(), image, image, SurfaceFormatOf(source.format()), nullptr);
    const FxImageTile destinationImage(device->registryID(), image, image, SurfaceFormatOf(source.format()), nullptr);
    const std::vector<const FxImageTile*> sourceImages{&sourceImage};
    FxRect output;
    if (!effect->destinationImageRect(&output, sourceImages, destinationImage, state, options.time, error)) {
        return false;
    }
    if (output.width() <= 0 || output.height() <= 0) return Fail(error, "The effect gave an empty output.");

    std::vector<FxRect> tiles;
    for (int top = output.top; top > output.bottom; top -= options.tileSize) {
        for (int left = output.left; left < output.right; left += options.tileSize) {
            tiles.push_back(FxRect{left, std::max(top - options.tileSize, output.bottom),
                                   std::min(left + options.tileSize, output.right), top});
        }
    }
    // The source each tile needs, asked before any tile renders.
    std::vector<FxRect> needs(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (!effect->sourceTileRect(&needs[i], 0, sourceImages, tiles[i], destinationImage, state, options.time, error))
            return false;
    }
    const bool inPlace = reusable != nullptr && output == image && needs == tiles;

    // Every pixel of the output lies in one tile, which writes it.
    if (!inPlace) destinationFrame.emplace(HostFrame::uninitialised(output.width(), output.height(), source.format()));
    HostFrame& destination = inPlace ? *reusable : *destinationFrame;

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    FxError firstError;
    const auto fail = [&](const FxError& tileError) {
        std::lock_guard<std::mutex> guard(errorLock);
        if (!failed.exchange(true)) firstError = tileError;
    };
    const auto work = [&] {
        for (std::size_t i = next++; i < tiles.size() && !failed; i = next++) {
            const FxRect tileBounds = tiles[i];
            const FxRect needed = needs[i];
            FxError tileError;
            const auto sourceTile = MakeSourceTile(device, source, needed);
            const auto destinationTile = MakeDestinationTile(device, source.format(), tileBounds, output);
            if (!sourceTile || !destinationTile) {
                Fail(&tileError, "The host could not make the textures of a tile.");
                fail(tileError);
                return;
            }
            const std::vector<const FxImageTile*> sourceTiles{sourceTile.get()};
            if (!RenderTileWhenGPUFree(*effect, *destinationTile, sourceTiles, state, options.time, &tileError)) {
                fail(tileError);
                return;
            }
            // Tiles never overlap, so each writes its own rows and columns of the frame.
            HostFrame* frame = &destination;
            const FxRect placed{tileBounds.left - output.left, tileBounds.bottom - output.bottom,
                                tileBounds.right - output.left, tileBounds.top - output.bottom};
            const FxImageTile shifted(destinationTile->deviceRegistryID(), placed, output,
                                      destinationTile->ioSurface()->pixelFormat(),
                                      destinationTile->metalTextureForDevice(device));
            CopyTileToFrame(device, shifted, frame);
        }
    };
    std::vector<std::thread> threads;
    const unsigned threadCount = std::max(1u, std::min<unsigned>(options.threads, tiles.size()));
    for (unsigned t = 1; t < threadCount; ++t) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();

    if (failed) {
        if (error != nullptr) *error = firstError;
        return false;
    }
    if (inPlace) destinationFrame = std::move(*reusable);
    return true;
}

}  // namespace

std::optional<HostFrame> RenderFrameInTiles(FxHostInstance& instance, const HostFrame& source,
                                            const FrameRenderOptions& options, FxError* error) {
    std::optional<HostFrame> destination;
    if (!RenderTiles(instance, source, nullptr, options, destination, error)) return std::nullopt;
    return destination;
}

std::optional<HostFrame> RenderFrameInTiles(FxHostInstance& instance, HostFrame&& source,
                                            const FrameRenderOptions& options, FxError* error) {
    std::optional<HostFrame> destination;
    if (!RenderTiles(instance, source, &source, options, destination, error)) return std::nullopt;
    return destination;
}
