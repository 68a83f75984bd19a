/*
 * Keeps the process-wide list of devices and makes the queues, buffers, textures and pipelines
 * that callers use. The list is built on first use from the environment setting and only grows
 * after that. The test hooks share its mutex, including the one that passes a forced failure to
 * the next commit. Buffers and textures report a failed allocation as null.
 */
#include "platform/compute/mtl_device.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "platform/compute/compute_testing.h"
#include "platform/log/shr_log.h"

namespace {

// Ids count up from here by position: the first device gets 0x100000A00, the third 0x100000A02.
constexpr std::uint64_t kFirstRegistryID = 0x100000A00ull;

struct DeviceList {
    std::mutex mutex;
    std::vector<std::shared_ptr<MTLDevice>> devices;
    std::string forcedFailure;
    bool failNext = false;

    DeviceList() {
        const char* setting = std::getenv("HUEVISTA_COMPUTE_DEVICES");
        const std::optional<int> count = compute_detail::deviceCountFromSetting(setting);
        // An unset or empty setting yields 1, so the string logged here is never null.
        if (!count)
            shrLog("HUEVISTA_COMPUTE_DEVICES=%s is not a device count from 1 to 16: one device is shown\n", setting);
        for (int i = 0; i < count.value_or(1); ++i) addLocked();
    }
    // The caller holds the mutex, except in the constructor, when no other thread can reach the
    // list yet. Devices are never removed, so an index, and the id and name made from it, is not
    // used twice.
    std::shared_ptr<MTLDevice> addLocked() {
        const auto index = devices.size();
        devices.push_back(
            std::make_shared<MTLDevice>(kFirstRegistryID + index, "Huevista CPU device " + std::to_string(index)));
        return devices.back();
    }
};

DeviceList& deviceList() {
    // Built once, even with several threads arriving together; later changes to the environment
    // have no effect.
    static DeviceList list;
    return list;
}

}  // namespace

namespace compute_detail {

std::optional<int> deviceCountFromSetting(const char* setting) {
    if (!setting || !*setting) return 1;
    char* end = nullptr;
    const long n = std::strtol(setting, &end, 10);
    // The whole string must be a number: "4" gives 4, while "4x", "0" and "17" give nothing. A
    // value too large for long is clamped by strtol and fails the range test.
    if (*end != '\0' || n < 1 || n > 16) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace compute_detail

std::shared_ptr<MTLCommandQueue> MTLDevice::newCommandQueue() {
    // The queue shares ownership of the device, which must itself be held by a shared_ptr.
    return std::make_shared<MTLCommandQueue>(shared_from_this());
}

std::shared_ptr<MTLBuffer> MTLDevice::newBufferWithLength(NSUInteger length, MTLResourceOptions options) {
    auto bytes = compute_detail::allocateZeroed(length);
    if (!bytes) return nullptr;
    try {
        return std::make_shared<MTLBuffer>(std::move(bytes), length, options);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<MTLBuffer> MTLDevice::newBufferWithBytes(const void* source, NSUInteger length,
                                                         MTLResourceOptions options) {
    auto buffer = newBufferWithLength(length, options);
    // With a null source the buffer is still returned, filled with zeros.
    if (buffer && source && length) std::memcpy(buffer->contents(), source, length);
    return buffer;
}

std::shared_ptr<MTLTexture> MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& d) {
    const NSUInteger texel = MTLPixelFormatBytesPerTexel(d.pixelFormat);
    if (texel == 0 || d.width == 0 || d.height == 0 || d.depth == 0) return nullptr;
    if (d.textureType != MTLTextureType2D && d.textureType != MTLTextureType3D) return nullptr;
    if (d.textureType == MTLTextureType2D && d.depth != 1) return nullptr;
    // These limits also keep the byte count from overflowing 64 bits: at 16 bytes a texel the
    // largest product is 2^16 * 2^16 * 2^12 * 2^4 = 2^48.
    constexpr NSUInteger kMaxSide = 1u << 16;
    if (d.width > kMaxSide || d.height > kMaxSide || d.depth > 4096) return nullptr;
    const NSUInteger length = d.width * d.height * d.depth * texel;
    // Skips the clearing when the descriptor promises that each texel is written before it is
    // read; a broken promise exposes indeterminate bytes.
    auto bytes =
        d.everyTexelWrittenFirst ? compute_detail::allocateUncleared(length) : compute_detail::allocateZeroed(length);
    if (!bytes) return nullptr;
    try {
        return std::make_shared<MTLTexture>(d, std::move(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<MTLLibrary> MTLDevice::newDefaultLibrary() {
    return compute_detail::loadLibrary(compute_detail::defaultLibraryPath());
}

std::shared_ptr<MTLComputePipelineState> MTLDevice::newComputePipelineStateWithFunction(
    const std::shared_ptr<MTLFunction>& function, std::shared_ptr<const MTLError>* error) {
    if (!function) {
        // The error pointer is optional, and is left untouched on success.
        if (error) *error = std::make_shared<MTLError>(1, "Compute function is nil");
        return nullptr;
    }
    return std::make_shared<MTLComputePipelineState>(function);
}

std::vector<std::shared_ptr<MTLDevice>> MTLCopyAllDevices() {
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    // Returns a copy of the list, so callers can walk it while another device is attached.
    return list.devices;
}

std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice() {
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    return list.devices.empty() ? nullptr : list.devices.front();
}

namespace compute_testing {

std::shared_ptr<MTLDevice> attachDevice() {
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    return list.addLocked();
}

void failNextCommandBuffer(std::string description) {
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    // One request is held at a time; a second before the next commit replaces the description.
    list.forcedFailure = std::move(description);
    list.failNext = true;
}

bool takeForcedCommandBufferFailure(std::string& description) {
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    if (!list.failNext) return false;
    // Cleared under the lock, so of several buffers committing at once just one takes the failure.
    list.failNext = false;
    description = std::move(list.forcedFailure);
    return true;
}

}  // namespace compute_testing
