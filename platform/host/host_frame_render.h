#pragma once
// The host's render of one frame, as a video host does it: it asks the effect for its plug-in
// state once and for the output rectangle, cuts the output into tiles, asks for each output tile
// which input rectangle it needs, puts both in textures of the compute device, and calls the
// effect's tile render for many tiles on several threads at once. The output tiles are then
// copied into the output frame.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host/cm_time.h"
#include "platform/host/fx_error.h"
#include "platform/host/fx_host.h"
#include "platform/host/fx_image_tile.h"
#include "platform/host/host_frame.h"

class MTLDevice;

struct FrameRenderOptions {
    int tileSize = 512;  // width and height of a tile in pixels; edge tiles are smaller
    unsigned threads = 8;
    std::uint64_t deviceRegistryID = 0;  // 0: the system's default device
    CMTime time = CMTimeMake(0, 24);
    std::uint32_t quality = 0;
};

// The output frame, in the source's pixel format, or nullopt with the error of the first step
// or tile that failed (the effect's own error for its calls). At most kRendersPerDevice tiles
// are in the effect's hands at once on a GPU (device_render_slots.h), across every frame being
// rendered; a tile still refused because its GPU's command queues are all busy (FxPlugErrorDomain
// 101000) is rendered again once one is free.
std::optional<HostFrame> RenderFrameInTiles(FxHostInstance& instance, const HostFrame& source,
                                            const FrameRenderOptions& options, FxError* error);
// The same, for a source frame the caller is done with: when every output tile needs exactly its
// own pixels of the source, the output is rendered into the source frame's memory (one frame in
// memory instead of two); otherwise into a frame of its own. Either way the source is used up.
std::optional<HostFrame> RenderFrameInTiles(FxHostInstance& instance, HostFrame&& source,
                                            const FrameRenderOptions& options, FxError* error);

// Tiles for callers that drive the effect tile by tile (tests, benchmarks). Bounds are in the
// image's pixels with the origin at the bottom left, as the host's tile bounds are; texture row 0
// is the tile's top row.

// A tile holding the pixels of frame inside tileBounds (zero outside the frame); nullptr when the
// texture cannot be made.
std::unique_ptr<FxImageTile> MakeSourceTile(const std::shared_ptr<MTLDevice>& device, const HostFrame& frame,
                                            FxRect tileBounds);
// An empty tile of the format to render into.
std::unique_ptr<FxImageTile> MakeDestinationTile(const std::shared_ptr<MTLDevice>& device, HostPixelFormat format,
                                                 FxRect tileBounds, FxRect imageBounds);
// Copies a tile's pixels into frame where they overlap it.
void CopyTileToFrame(const std::shared_ptr<MTLDevice>& device, const FxImageTile& tile, HostFrame* frame);
// The device with that registry id (0: the system default), or nullptr.
std::shared_ptr<MTLDevice> HostDeviceWithRegistryID(std::uint64_t registryID);
