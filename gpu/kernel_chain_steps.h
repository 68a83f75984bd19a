#pragma once
// The steps of the kernel chain, encoded in their fixed order, each gated by the state record.

#include <cstdint>
#include <memory>

#include "camera_profiles/camera_pack.h"
#include "gpu/chain_encoder.h"
#include "gpu/frame_gpu_objects.h"
#include "state_record/huevista_data.h"

// What one frame grades with: the packs (null when absent) and the cached GPU objects gathered
// for it, its source and destination textures, and the histogram buffer (null when none is
// wanted) with its row count.
struct ChainFrame {
    std::shared_ptr<camerapack::pack> sourcePack;
    std::shared_ptr<camerapack::pack> targetPack;
    FrameTextureList textures{};
    SplineData splines{};
    std::shared_ptr<MTLTexture> source;
    std::shared_ptr<MTLTexture> destination;
    std::shared_ptr<MTLBuffer> histogram;
    std::uint32_t histogramRows = 0;
};

// Encodes copy in, every grading step and copy out. Throws RS::Exception::MetalException when a
// texture, buffer or pipeline cannot be had; nothing is committed then.
void EncodeKernelChain(ChainEncoder& encoder, const HuevistaData& data, const ChainFrame& frame);

// Whether the chain leaves the image in another colour space than the one it came in: a source
// camera's code values moved into another camera's, or replaced by an output transform or a
// false-colour display.
bool ChainChangesColourSpace(const HuevistaData& data);
