#pragma once
// One tile of a frame, as the host hands it over: the state copied back into a record, the tile's
// size and pixel format, its GPU found by registry id and the tiles' textures on it, rendered
// through the kernel chain (which borrows one of the GPU's command queues).

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/host/fx_error.h"
#include "platform/host/fx_image_tile.h"

struct GlobalData;

// Renders source tile 0 into the destination tile through the kernel chain. A state shorter than
// the record is read as far as it goes, the rest zero (every tool off, no packs).
//
// A GPU that the device cache has not met yet gets its pipelines and queues here and the tile is
// rendered on it. Fails at once, without waiting, with FxPlugErrorDomain 101000 when no GPU has
// the tile's registry id or the GPU has no free command queue; see gpu/kernel_chain.h for the rest.
bool RenderFrameTile(GlobalData* global, const FxImageTile& destinationImage,
                     const std::vector<const FxImageTile*>& sourceImages, const std::vector<std::uint8_t>& pluginState,
                     std::atomic<bool>& histogramRequest, FxError* error);
