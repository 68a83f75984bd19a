#include "gpu/frame_render.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "gpu/fx_mtl_device_cache.h"
#include "gpu/kernel_chain.h"
#include "gpu/kernel_table.h"
#include "state_record/huevista_data.h"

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

    // Asking for a pipeline makes the item of a GPU that appeared since the cache was made, so that
    // its device, and the tiles' textures on it, are found: the tile is rendered on its own GPU.
    deviceCache.pipelineStateWithRegistryID(registryID, kCopyTexture);
    const std::shared_ptr<MTLDevice> device = deviceCache.deviceWithRegistryID(registryID);
    if (!device) return NoCommandQueue(error);
    const std::shared_ptr<MTLTexture> destination = destinationImage.metalTextureForDevice(device);
    const std::shared_ptr<MTLTexture> source =
        !sourceImages.empty() && sourceImages[0] ? sourceImages[0]->metalTextureForDevice(device) : nullptr;
    return RenderKernelChain(global, {registryID, destination, source, nullptr}, &data, histogramRequest, error);
}
