/*
 * Builds everything one GPU needs up front, then lends out its command queues. The pipelines are
 * filled in only during creation and read afterwards without a lock, whereas the queue pool and
 * its loan counter change at run time and are touched only under the pool lock. A borrowed queue
 * stays in the pool, flagged as in use, until it is handed back.
 */
#include "gpu/fx_mtl_device_cache_item.h"

#include "gpu/kernel_table.h"
#include "platform/log/shr_log.h"

std::shared_ptr<FxMTLDeviceCacheItem> FxMTLDeviceCacheItem::initWithDevice(std::shared_ptr<MTLDevice> device) {
    if (!device) return nullptr;
    std::shared_ptr<FxMTLDeviceCacheItem> item(new FxMTLDeviceCacheItem());
    item->gpuDevice_ = std::move(device);

    for (std::size_t i = 0; i < kCommandQueuePoolSize; ++i) {
        auto queue = item->gpuDevice_->newCommandQueue();
        // Any early return drops the half-built item with all it holds, so callers never see a
        // partial one.
        if (!queue) return nullptr;
        item->commandQueueCache_.push_back({false, std::move(queue)});
    }

    const auto library = item->gpuDevice_->newDefaultLibrary();
    for (const KernelTableEntry& kernel : kKernelTable) {
        const auto function = library ? library->newFunctionWithName(kernel.function) : nullptr;
        std::shared_ptr<const MTLError> error;
        auto pipeline = item->gpuDevice_->newComputePipelineStateWithFunction(function, &error);
        // Either sign counts as failure: a reported error, or no pipeline even without one.
        if (error || !pipeline) {
            const std::string description = error ? error->localizedDescription() : std::string("unknown error");
            shrLog("Warning: Metal newComputePipelineStateWithFunction '%s' failed: %s", kernel.failureName,
                   description.c_str());
            return nullptr;
        }
        item->pipelineState_.emplace(kernel.id, std::move(pipeline));
    }
    return item;
}

std::shared_ptr<MTLComputePipelineState> FxMTLDeviceCacheItem::pipelineStateForKernel(unsigned kernelID) const {
    // A lookup with find leaves the map unchanged, and an unknown id gives null.
    const auto it = pipelineState_.find(kernelID);
    return it == pipelineState_.end() ? nullptr : it->second;
}

std::vector<FxCommandQueueCacheEntry> FxMTLDeviceCacheItem::commandQueueCache() const {
    std::lock_guard lock(commandQueueCacheLock_);
    return commandQueueCache_;
}

void FxMTLDeviceCacheItem::setCommandQueueCache(std::vector<FxCommandQueueCacheEntry> pool) {
    std::lock_guard lock(commandQueueCacheLock_);
    // Replaces flags and queues together; a queue on loan that is absent from the new pool is no
    // longer recognised when it comes back. The loan counter stays as it was.
    commandQueueCache_ = std::move(pool);
}

std::shared_ptr<MTLCommandQueue> FxMTLDeviceCacheItem::getNextFreeCommandQueue() {
    // Finding a free entry and marking it happen under one lock, so two renders cannot get the
    // same queue. With entries 0 and 1 lent, the next borrower gets entry 2; once 0 is back, it
    // goes out first again.
    std::lock_guard lock(commandQueueCacheLock_);
    for (auto& entry : commandQueueCache_) {
        if (!entry.InUse) {
            entry.InUse = true;
            // Counts loans, not queues out now: returning a queue does not lower it.
            ++commandQueuesLent_;
            return entry.CommandQueue;
        }
    }
    return nullptr;
}

void FxMTLDeviceCacheItem::returnCommandQueue(const std::shared_ptr<MTLCommandQueue>& queue) {
    std::lock_guard lock(commandQueueCacheLock_);
    for (auto& entry : commandQueueCache_) {
        // Compares pointers, so it has to be the very queue object that was lent.
        if (entry.CommandQueue == queue) {
            entry.InUse = false;
            return;
        }
    }
}

std::uint64_t FxMTLDeviceCacheItem::commandQueuesLent() const {
    std::lock_guard lock(commandQueueCacheLock_);
    return commandQueuesLent_;
}

bool FxMTLDeviceCacheItem::containsCommandQueue(const std::shared_ptr<MTLCommandQueue>& queue) const {
    std::lock_guard lock(commandQueueCacheLock_);
    for (const auto& entry : commandQueueCache_)
        if (entry.CommandQueue == queue) return true;
    return false;
}
