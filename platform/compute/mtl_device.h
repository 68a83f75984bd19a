#pragma once
// The compute devices: CPU devices that stand in for GPUs, each with a 64-bit registry id.
// There is one device unless the setting HUEVISTA_COMPUTE_DEVICES asks for more (1 to 16);
// tests can attach one more at any time (compute_testing.h), as a GPU plugged in later.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/compute/mtl_buffer.h"
#include "platform/compute/mtl_command.h"
#include "platform/compute/mtl_library.h"
#include "platform/compute/mtl_texture.h"
#include "platform/compute/mtl_types.h"

class MTLDevice : public std::enable_shared_from_this<MTLDevice> {
public:
    MTLDevice(std::uint64_t registryID, std::string name) : registryID_(registryID), name_(std::move(name)) {}

    std::uint64_t registryID() const { return registryID_; }
    const std::string& name() const { return name_; }

    std::shared_ptr<MTLCommandQueue> newCommandQueue();
    // Null when the memory cannot be had.
    std::shared_ptr<MTLBuffer> newBufferWithLength(NSUInteger length, MTLResourceOptions options);
    std::shared_ptr<MTLBuffer> newBufferWithBytes(const void* bytes, NSUInteger length, MTLResourceOptions options);
    // Null for an unsupported format or type, a zero size, or memory that cannot be had.
    std::shared_ptr<MTLTexture> newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    // The kernel library; null when it cannot be loaded.
    std::shared_ptr<MTLLibrary> newDefaultLibrary();
    // A pipeline for the function; with a null function, null and an error.
    std::shared_ptr<MTLComputePipelineState> newComputePipelineStateWithFunction(
        const std::shared_ptr<MTLFunction>& function, std::shared_ptr<const MTLError>* error);

private:
    std::uint64_t registryID_;
    std::string name_;
};

// Every device present, in a fixed order; the same objects on every call.
std::vector<std::shared_ptr<MTLDevice>> MTLCopyAllDevices();
// The first device.
std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice();

namespace compute_detail {
// The number of devices the setting asks for: 1 when it is unset or empty, nothing when it is not
// a number in 1..16 (the layer then says so in the log and shows one device).
std::optional<int> deviceCountFromSetting(const char* setting);
}  // namespace compute_detail
