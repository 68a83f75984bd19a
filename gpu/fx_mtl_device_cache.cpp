/*
 * Finds the item of a GPU by its registry id and passes pipeline and queue requests on to it.
 * Requests for a pipeline or a queue may add an item for a GPU not yet in the list, while a plain
 * device lookup never does, so a pipeline has to be asked for before the device of a new GPU can
 * be found. One mutex guards the list, and each item guards its own queue pool.
 */
#include "gpu/fx_mtl_device_cache.h"

#include "platform/log/shr_log.h"

FxMTLDeviceCache::FxMTLDeviceCache() {
    for (const auto& device : MTLCopyAllDevices())
        if (auto item = FxMTLDeviceCacheItem::initWithDevice(device)) deviceCaches_.push_back(std::move(item));
}

FxMTLDeviceCache* FxMTLDeviceCache::deviceCache() {
    // Allocated once and never deleted, so no destructor runs at exit while a render might still
    // use it.
    static FxMTLDeviceCache* const instance = new FxMTLDeviceCache();
    return instance;
}

MTLPixelFormat FxMTLDeviceCache::MTLPixelFormatForSurfacePixelFormat(std::uint32_t code) {
    constexpr auto fourcc = [](char a, char b, char c, char d) {
        // Going through uint8_t keeps a negative char from sign-extending into the higher bytes.
        return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
               (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
    };
    if (code == fourcc('B', 'G', 'R', 'A')) return MTLPixelFormatBGRA8Unorm;
    if (code == fourcc('R', 'G', 'h', 'A')) return MTLPixelFormatRGBA16Float;
    if (code == fourcc('R', 'G', 'f', 'A')) return MTLPixelFormatRGBA32Float;
    shrLog("Got an unexpected pixel format in the IOSurface: %c%c%c%c", char(code >> 24), char(code >> 16),
           char(code >> 8), char(code));
    return MTLPixelFormatRGBA16Float;
}

std::shared_ptr<FxMTLDeviceCacheItem> FxMTLDeviceCache::findItem(std::uint64_t registryID, bool extend) {
    // Held across the search and the creation, so two threads naming the same new GPU cannot add
    // two items for it.
    std::lock_guard lock(lock_);
    for (const auto& item : deviceCaches_)
        if (item->gpuDevice()->registryID() == registryID) return item;
    if (!extend) return nullptr;
    for (const auto& device : MTLCopyAllDevices()) {
        if (device->registryID() != registryID) continue;
        auto item = FxMTLDeviceCacheItem::initWithDevice(device);
        // A failed creation is not remembered: the next extending request for this id tries again.
        if (item) deviceCaches_.push_back(item);
        return item;
    }
    return nullptr;
}

std::shared_ptr<MTLDevice> FxMTLDeviceCache::deviceWithRegistryID(std::uint64_t registryID) {
    const auto item = findItem(registryID, false);
    return item ? item->gpuDevice() : nullptr;
}

std::shared_ptr<MTLComputePipelineState> FxMTLDeviceCache::pipelineStateWithRegistryID(std::uint64_t registryID,
                                                                                       unsigned kernelID) {
    const auto item = findItem(registryID, true);
    return item ? item->pipelineStateForKernel(kernelID) : nullptr;
}

std::shared_ptr<MTLCommandQueue> FxMTLDeviceCache::commandQueueWithRegistryID(std::uint64_t registryID) {
    const auto item = findItem(registryID, true);
    return item ? item->getNextFreeCommandQueue() : nullptr;
}

void FxMTLDeviceCache::returnCommandQueueToCache(const std::shared_ptr<MTLCommandQueue>& queue) {
    // Walks a copy of the list, so the list lock is not held while the pools are searched.
    for (const auto& item : deviceCaches()) {
        if (item->containsCommandQueue(queue)) {
            item->returnCommandQueue(queue);
            return;
        }
    }
}

std::vector<std::shared_ptr<FxMTLDeviceCacheItem>> FxMTLDeviceCache::deviceCaches() const {
    std::lock_guard lock(lock_);
    return deviceCaches_;
}
