#pragma once
// The per-GPU cache of compute pipelines and command queues, one item per GPU, found by the
// GPU's registry id. A GPU that appears after the first use gets its item from the first
// request that names it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gpu/fx_mtl_device_cache_item.h"
#include "platform/compute/metal.h"

class FxMTLDeviceCache {
public:
    // Makes an item for every device present, in MTLCopyAllDevices order; a device whose
    // item cannot be made gets none.
    FxMTLDeviceCache();

    // The one instance of the process, made on first use and kept until exit.
    static FxMTLDeviceCache* deviceCache();

    // The pixel format of a surface's four-character code: 'BGRA' 80, 'RGhA' 115, 'RGfA' 125;
    // any other code is logged and answers 115.
    static MTLPixelFormat MTLPixelFormatForSurfacePixelFormat(std::uint32_t code);
    // The pixel format of an image tile's surface.
    template <class ImageTile>
    static MTLPixelFormat MTLPixelFormatForImageTile(const ImageTile& tile) {
        return MTLPixelFormatForSurfacePixelFormat(tile.ioSurface()->pixelFormat());
    }

    // The device of a GPU that already has an item, or null (does not extend the list).
    std::shared_ptr<MTLDevice> deviceWithRegistryID(std::uint64_t registryID);
    // The pipeline of a kernel on that GPU, or null.
    std::shared_ptr<MTLComputePipelineState> pipelineStateWithRegistryID(std::uint64_t registryID, unsigned kernelID);
    // A queue borrowed from that GPU's pool, or null when none is free or no GPU has the id.
    std::shared_ptr<MTLCommandQueue> commandQueueWithRegistryID(std::uint64_t registryID);
    // Gives a borrowed queue back to the first item that holds it; any other queue is ignored.
    void returnCommandQueueToCache(const std::shared_ptr<MTLCommandQueue>& queue);

    // The items, in the order they were made.
    std::vector<std::shared_ptr<FxMTLDeviceCacheItem>> deviceCaches() const;

private:
    std::shared_ptr<FxMTLDeviceCacheItem> findItem(std::uint64_t registryID, bool extend);

    mutable std::mutex lock_;
    std::vector<std::shared_ptr<FxMTLDeviceCacheItem>> deviceCaches_;
};
