#pragma once
// Encodes the dispatches of one frame's kernel chain into one compute encoder: pipelines by
// kernel id, textures 0 and 1 (the working texture unless a step binds others), parameter
// blocks copied into buffers of their own, and the default dispatch geometry over the frame.
// Anything that cannot be made (a pipeline, a buffer) throws RS::Exception::MetalException, so a
// frame is either encoded whole or not committed.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "maths/matrix4.h"
#include "platform/compute/metal.h"

class FxMTLDeviceCache;

class ChainEncoder {
public:
    ChainEncoder(FxMTLDeviceCache& deviceCache, std::uint64_t registryID, std::shared_ptr<MTLDevice> device,
                 std::shared_ptr<MTLComputeCommandEncoder> encoder, std::uint64_t width, std::uint64_t height);

    const std::shared_ptr<MTLDevice>& device() const { return device_; }
    std::uint64_t width() const { return width_; }
    std::uint64_t height() const { return height_; }

    // The texture every step reads (index 0) and writes (index 1) unless it binds others.
    void setWorkingTexture(std::shared_ptr<MTLTexture> texture) { working_ = std::move(texture); }
    const std::shared_ptr<MTLTexture>& workingTexture() const { return working_; }

    // A buffer holding a copy of a parameter block (managed storage).
    template <class Block>
    std::shared_ptr<MTLBuffer> block(const Block& value) {
        return bytes(&value, sizeof value);
    }
    std::shared_ptr<MTLBuffer> bytes(const void* data, std::uint64_t length);
    // A buffer holding the sixteen floats of a per-frame matrix, row by row.
    std::shared_ptr<MTLBuffer> matrix(const math::matrix4<float>& m);

    // Binding of one buffer or texture beyond textures 0 and 1.
    struct Buffer {
        std::uint64_t index;
        std::shared_ptr<MTLBuffer> buffer;
    };

    // One step over the frame: kernel `kernelID`, texture 0 `in` and texture 1 `out` (the
    // working texture when null), texture 2 `extra` when given, the buffers at their indices;
    // the default dispatch of the kernel's pipeline over width x height.
    void step(unsigned kernelID, std::initializer_list<Buffer> buffers = {},
              std::shared_ptr<MTLTexture> extra = nullptr, std::shared_ptr<MTLTexture> in = nullptr,
              std::shared_ptr<MTLTexture> out = nullptr);

    // The histogram reduction: the working texture into `histogram` as 8-bit RGBA, 480 texels per
    // row and `rows` rows, dispatched over the frame.
    void histogram(unsigned kernelID, std::shared_ptr<MTLBuffer> histogram, std::uint32_t rows);

private:
    std::shared_ptr<MTLComputePipelineState> pipeline(unsigned kernelID);

    FxMTLDeviceCache& deviceCache_;
    std::uint64_t registryID_;
    std::shared_ptr<MTLDevice> device_;
    std::shared_ptr<MTLComputeCommandEncoder> encoder_;
    std::uint64_t width_;
    std::uint64_t height_;
    std::shared_ptr<MTLTexture> working_;
};
