#pragma once
// One tile of a frame, as the host hands it over: the state copied back into a record, the tile's
// size and pixel format, its GPU found by registry id, the tiles' textures, and a command queue
// borrowed from that GPU's pool for the render and returned after it.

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
// rendered on it. Fails at once, without waiting, with FxPlugErrorDomain 101000 when the GPU has
// no free command queue (or no GPU has the tile's registry id); every other error is the chain's.
bool RenderFrameTile(GlobalData* global, const FxImageTile& destinationImage,
                     const std::vector<const FxImageTile*>& sourceImages, const std::vector<std::uint8_t>& pluginState,
                     std::atomic<bool>& histogramRequest, FxError* error);
