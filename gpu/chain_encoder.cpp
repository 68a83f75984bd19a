/*
 * Encodes compute kernels one after another into a single encoder, over a frame of fixed width and
 * height. A step gets its pipeline from the device cache, binds textures and buffers, then
 * dispatches enough threadgroups to cover the frame. An input or output left null falls back to
 * the shared working texture, so successive steps can hand the image on in place.
 */
#include "gpu/chain_encoder.h"

#include <string>

#include "global_record/rs_exception.h"
#include "gpu/divide_round_up.h"
#include "gpu/fx_mtl_device_cache.h"
#include "gpu/kernel_params.h"

ChainEncoder::ChainEncoder(FxMTLDeviceCache& deviceCache, std::uint64_t registryID, std::shared_ptr<MTLDevice> device,
                           std::shared_ptr<MTLComputeCommandEncoder> encoder, std::uint64_t width, std::uint64_t height)
    : deviceCache_(deviceCache),
      registryID_(registryID),
      device_(std::move(device)),
      encoder_(std::move(encoder)),
      width_(width),
      height_(height) {}

std::shared_ptr<MTLBuffer> ChainEncoder::bytes(const void* data, std::uint64_t length) {
    std::shared_ptr<MTLBuffer> buffer = device_->newBufferWithBytes(data, length, MTLResourceStorageModeManaged);
    if (!buffer) throw RS::Exception::MetalException("Failed to allocate a parameter buffer");
    return buffer;
}

std::shared_ptr<MTLBuffer> ChainEncoder::matrix(const math::matrix4<float>& m) { return bytes(m.m, sizeof m.m); }

std::shared_ptr<MTLComputePipelineState> ChainEncoder::pipeline(unsigned kernelID) {
    std::shared_ptr<MTLComputePipelineState> state = deviceCache_.pipelineStateWithRegistryID(registryID_, kernelID);
    if (!state) throw RS::Exception::MetalException("No compute pipeline for kernel " + std::to_string(kernelID));
    return state;
}

void ChainEncoder::step(unsigned kernelID, std::initializer_list<Buffer> buffers, std::shared_ptr<MTLTexture> extra,
                        std::shared_ptr<MTLTexture> in, std::shared_ptr<MTLTexture> out) {
    // Looked up before the encoder is touched, so a missing pipeline throws without leaving a
    // half-bound step.
    const std::shared_ptr<MTLComputePipelineState> state = pipeline(kernelID);
    const NSUInteger w = state->threadExecutionWidth();
    // Fills the group up to the pipeline's thread limit: a width of 32 and a limit of 1024 give h
    // = 32, and a 1920 x 1080 frame then takes 60 x 34 groups, the last row reaching past the
    // frame.
    const NSUInteger h = state->maxTotalThreadsPerThreadgroup() / w;
    encoder_->setComputePipelineState(state);
    encoder_->setTexture(in ? std::move(in) : working_, 0);
    encoder_->setTexture(out ? std::move(out) : working_, 1);
    // Without an extra texture, slot 2 keeps whatever an earlier step bound there.
    if (extra) encoder_->setTexture(std::move(extra), 2);
    for (const Buffer& b : buffers) encoder_->setBuffer(b.buffer, 0, b.index);
    encoder_->dispatchThreadgroups(MTLSizeMake(DivideRoundUp(width_, w), DivideRoundUp(height_, h), 1),
                                   MTLSizeMake(w, h, 1));
}

void ChainEncoder::histogram(unsigned kernelID, std::shared_ptr<MTLBuffer> histogram, std::uint32_t rows) {
    // Over the frame like every other step (each source pixel writes the reduced texels that
    // sample it), so that the command buffer can still run band by band.
    step(kernelID, {{0, std::move(histogram)}, {1, block(HistogramParams{480, 480, rows})}});
}
