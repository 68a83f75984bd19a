// The tile calls of the host and the kernel chain of one frame.

#include "global_record/gd_huevista.h"
#include "gpu/frame_render.h"
#include "gpu/kernel_chain.h"
#include "plugin/fx_huevista_plugin.h"

// The output takes the bounds of the first source image, so the effect neither enlarges nor crops
// the picture. Only that first image is needed and tested; further ones are ignored.
bool FxHuevistaPlugIn::destinationImageRect(FxRect* destinationImageRect,
                                            const std::vector<const FxImageTile*>& sourceImages,
                                            const FxImageTile& /*destinationImage*/,
                                            const std::vector<std::uint8_t>& /*pluginState*/, CMTime /*time*/,
                                            FxError* error) {
    if (destinationImageRect == nullptr || sourceImages.empty() || sourceImages[0] == nullptr) {
        FxStoreErrorFailureReason(error, kFxError_InvalidParameter,
                                  "No source image to take the output rectangle from");
        return false;
    }
    *destinationImageRect = sourceImages[0]->imagePixelBounds();
    return true;
}

// Asks for the same rectangle of the source as the output tile covers, whichever source index the
// host names. A tile at 0 to 256 thus gets source pixels 0 to 256 with no border around them.
bool FxHuevistaPlugIn::sourceTileRect(FxRect* sourceTileRect, std::uint32_t /*sourceImageIndex*/,
                                      const std::vector<const FxImageTile*>& /*sourceImages*/,
                                      FxRect destinationTileRect, const FxImageTile& /*destinationImage*/,
                                      const std::vector<std::uint8_t>& /*pluginState*/, CMTime /*time*/,
                                      FxError* error) {
    if (sourceTileRect == nullptr) {
        FxStoreErrorFailureReason(error, kFxError_InvalidParameter, "sourceTileRect pointer is nil");
        return false;
    }
    *sourceTileRect = destinationTileRect;
    return true;
}

// Renders one tile for the host. The pluginState bytes are the HuevistaData record that the
// pluginState method wrote for this frame, so no parameter is read here.
bool FxHuevistaPlugIn::renderDestinationImage(const FxImageTile& destinationImage,
                                              const std::vector<const FxImageTile*>& sourceImages,
                                              const std::vector<std::uint8_t>& pluginState, CMTime /*time*/,
                                              FxError* error) {
    return RenderFrameTile(GDHuevista::sharedInstance(), destinationImage, sourceImages, pluginState,
                           _histogramDataDirty, error);
}

// Runs the kernel chain on two textures with a record the caller has already filled, without tiles
// or state bytes. Both overloads pass the same _histogramDataDirty member, so they share that
// flag.
bool FxHuevistaPlugIn::renderDestinationImage(const std::shared_ptr<MTLTexture>& destination,
                                              const std::shared_ptr<MTLTexture>& source, std::uint64_t registryID,
                                              HuevistaData* data, FxError* error) {
    return RenderKernelChain(GDHuevista::sharedInstance(), {registryID, destination, source, nullptr}, data,
                             _histogramDataDirty, error);
}
