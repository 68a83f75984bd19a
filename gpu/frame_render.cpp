#include "gpu/frame_render.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "gpu/fx_mtl_device_cache.h"
#include "gpu/kernel_chain.h"
#include "platform/log/shr_log.h"
#include "plugin/huevista_data.h"

bool RenderFrameTile(GlobalData* global, const FxImageTile& destinationImage,
                     const std::vector<const FxImageTile*>& sourceImages, const std::vector<std::uint8_t>& pluginState,
                     std::atomic<bool>& histogramRequest, FxError* error) {
    FxMTLDeviceCache& deviceCache = *FxMTLDeviceCache::deviceCache();
    const std::uint64_t registryID = destinationImage.deviceRegistryID();

    HuevistaData data;
    std::memset(&data, 0, sizeof data);
    if (!pluginState.empty()) std::memcpy(&data, pluginState.data(), std::min(pluginState.size(), sizeof data));
    const FxRect bounds = destinationImage.tilePixelBounds();
    data.width = bounds.right - bounds.left;
    data.height = bounds.top - bounds.bottom;
    data.pixelFormat = FxMTLDeviceCache::MTLPixelFormatForImageTile(destinationImage);
    data.lutRender = 0;  // a tile always has a source to copy in and a destination to copy out

    // Borrowing the queue first makes the items of a GPU that appeared since the cache was made,
    // so that its device, and the tiles' textures on it, are found below.
    const std::shared_ptr<MTLCommandQueue> queue = deviceCache.commandQueueWithRegistryID(registryID);
    if (!queue) {
        shrLog("Failed to get command queue for rendering!\n");
        FxStoreErrorDescription(error, kFxError_NoCommandQueue,
                                "Unable to get command queue in -render. May need to increase cache size.");
        return false;
    }
    std::shared_ptr<MTLDevice> device = deviceCache.deviceWithRegistryID(registryID);
    if (!device) device = queue->device();
    const std::shared_ptr<MTLTexture> destination = destinationImage.metalTextureForDevice(device);
    const std::shared_ptr<MTLTexture> source =
        !sourceImages.empty() && sourceImages[0] ? sourceImages[0]->metalTextureForDevice(device) : nullptr;

    const bool result = RenderKernelChain(global, destination, source, queue, &data, histogramRequest, error);
    deviceCache.returnCommandQueueToCache(queue);
    return result;
}
