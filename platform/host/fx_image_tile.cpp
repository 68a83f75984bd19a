/*
 * Stores what describes one image tile and gives out its texture only to the GPU device the tile
 * lives on.
 */
#include "platform/host/fx_image_tile.h"

#include <utility>

#include "platform/compute/mtl_device.h"

FxImageTile::FxImageTile(std::uint64_t deviceRegistryID, FxRect tilePixelBounds, FxRect imagePixelBounds,
                         std::uint32_t surfacePixelFormat, std::shared_ptr<MTLTexture> texture)
    : deviceRegistryID_(deviceRegistryID),
      tilePixelBounds_(tilePixelBounds),
      imagePixelBounds_(imagePixelBounds),
      surface_(surfacePixelFormat),
      texture_(std::move(texture)) {}

std::shared_ptr<MTLTexture> FxImageTile::metalTextureForDevice(const std::shared_ptr<MTLDevice>& device) const {
    // Devices are matched by registry id, not by pointer, so another object for the same GPU is
    // accepted.
    if (!device || device->registryID() != deviceRegistryID_) return nullptr;
    return texture_;
}
