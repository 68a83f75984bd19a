#pragma once
// One GPU's compute pipelines (one per kernel of the table, made once) and its pool of five
// command queues that renders borrow and return.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/compute/metal.h"

struct FxCommandQueueCacheEntry {
    bool InUse = false;
    std::shared_ptr<MTLCommandQueue> CommandQueue;
};

class FxMTLDeviceCacheItem {
public:
    static constexpr std::size_t kCommandQueuePoolSize = 5;

    // Null unless the device, the five queues and the pipeline of every kernel could be made.
    // A kernel whose pipeline fails is logged and ends the creation.
    static std::shared_ptr<FxMTLDeviceCacheItem> initWithDevice(std::shared_ptr<MTLDevice> device);

    const std::shared_ptr<MTLDevice>& gpuDevice() const { return gpuDevice_; }
    // Pipelines by kernel id.
    const std::map<unsigned, std::shared_ptr<MTLComputePipelineState>>& pipelineState() const { return pipelineState_; }
    std::shared_ptr<MTLComputePipelineState> pipelineStateForKernel(unsigned kernelID) const;

    // A copy of the pool, in search order, read under the pool lock.
    std::vector<FxCommandQueueCacheEntry> commandQueueCache() const;
    void setCommandQueueCache(std::vector<FxCommandQueueCacheEntry> pool);
    std::mutex& commandQueueCacheLock() const { return commandQueueCacheLock_; }

    // The first free queue, marked in use; null at once when all five are in use.
    std::shared_ptr<MTLCommandQueue> getNextFreeCommandQueue();
    // Marks the first entry holding this queue free; a queue of no entry changes nothing.
    void returnCommandQueue(const std::shared_ptr<MTLCommandQueue>& queue);
    bool containsCommandQueue(const std::shared_ptr<MTLCommandQueue>& queue) const;
    // Queues handed out by getNextFreeCommandQueue so far (how many borrows a piece of work took).
    std::uint64_t commandQueuesLent() const;

private:
    FxMTLDeviceCacheItem() = default;

    std::shared_ptr<MTLDevice> gpuDevice_;
    std::map<unsigned, std::shared_ptr<MTLComputePipelineState>> pipelineState_;
    std::vector<FxCommandQueueCacheEntry> commandQueueCache_;
    std::uint64_t commandQueuesLent_ = 0;
    mutable std::mutex commandQueueCacheLock_;
};
