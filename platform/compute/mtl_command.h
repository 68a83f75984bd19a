#pragma once
// Command queues, command buffers and compute command encoders.
//
// An encoder records dispatches; each dispatch keeps its pipeline, textures and buffers alive
// until the command buffer has run. `commit` runs the recorded dispatches in order on the
// calling thread, each dispatch's threadgroups in parallel on oneTBB's workers, or, when every
// dispatch stays within its own rows, band by band (band_execution.h) with the same results;
// when `waitUntilCompleted` returns, the results are visible to the CPU. A dispatch that a kernel
// refuses (bindings it cannot use) ends the command buffer with an error and skips the rest.

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/compute/mtl_buffer.h"
#include "platform/compute/mtl_library.h"
#include "platform/compute/mtl_texture.h"
#include "platform/compute/mtl_types.h"

class MTLDevice;
class MTLComputeCommandEncoder;

enum class MTLCommandBufferStatus { NotEnqueued, Enqueued, Committed, Completed, Error };

class MTLCommandBuffer : public std::enable_shared_from_this<MTLCommandBuffer> {
public:
    explicit MTLCommandBuffer(std::shared_ptr<MTLDevice> device) : device_(std::move(device)) {}

    void setLabel(std::string label) { label_ = std::move(label); }
    const std::string& label() const { return label_; }
    const std::shared_ptr<MTLDevice>& device() const { return device_; }

    void enqueue();
    std::shared_ptr<MTLComputeCommandEncoder> computeCommandEncoder();
    void commit();
    void waitUntilCompleted();
    MTLCommandBufferStatus status() const;
    // Null unless the command buffer ended with an error.
    std::shared_ptr<const MTLError> error() const;

    struct Dispatch {
        std::shared_ptr<MTLComputePipelineState> pipeline;
        std::array<std::shared_ptr<MTLTexture>, HV_KERNEL_MAX_TEXTURES> textures;
        std::array<std::shared_ptr<MTLBuffer>, HV_KERNEL_MAX_BUFFERS> buffers;
        std::array<NSUInteger, HV_KERNEL_MAX_BUFFERS> offsets{};
        MTLSize threadgroups;
        MTLSize threadsPerThreadgroup;
        std::string problem;  // an encoding mistake, reported when the buffer runs
    };
    void append(Dispatch dispatch);

private:
    void fail(std::int64_t code, std::string description);
    // Runs `prepare` of the dispatch's kernel; a refusal fails the buffer.
    bool prepare(const Dispatch& dispatch, const hv_dispatch& args, void** state);
    bool run(const Dispatch& dispatch);
    // The whole work band by band (band_execution.h).
    bool runInBands(const std::vector<Dispatch>& work);

    std::shared_ptr<MTLDevice> device_;
    std::string label_;
    mutable std::mutex mutex_;
    std::vector<Dispatch> dispatches_;
    MTLCommandBufferStatus status_ = MTLCommandBufferStatus::NotEnqueued;
    std::shared_ptr<const MTLError> error_;
};

class MTLComputeCommandEncoder {
public:
    explicit MTLComputeCommandEncoder(std::weak_ptr<MTLCommandBuffer> buffer) : buffer_(std::move(buffer)) {}

    void setComputePipelineState(std::shared_ptr<MTLComputePipelineState> pipeline);
    void setTexture(std::shared_ptr<MTLTexture> texture, NSUInteger index);
    void setBuffer(std::shared_ptr<MTLBuffer> buffer, NSUInteger offset, NSUInteger index);
    void dispatchThreadgroups(MTLSize threadgroups, MTLSize threadsPerThreadgroup);
    void endEncoding();

private:
    std::weak_ptr<MTLCommandBuffer> buffer_;
    MTLCommandBuffer::Dispatch state_;
    bool ended_ = false;
};

class MTLCommandQueue {
public:
    explicit MTLCommandQueue(std::shared_ptr<MTLDevice> device) : device_(std::move(device)) {}
    const std::shared_ptr<MTLDevice>& device() const { return device_; }
    std::shared_ptr<MTLCommandBuffer> commandBuffer();

private:
    std::shared_ptr<MTLDevice> device_;
};
