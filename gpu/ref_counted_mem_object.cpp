/*
 * Supplies the cache time through one atomic function pointer, where null selects GetTickCount().
 */
#include "gpu/ref_counted_mem_object.h"

#include <atomic>

#include "platform/system/tick_count.h"

namespace {
std::atomic<std::uint64_t (*)()> installedClock{nullptr};
}  // namespace

std::uint64_t RefCountedClock() {
    // Loaded once, so the null test and the call see the same pointer.
    std::uint64_t (*clock)() = installedClock.load(std::memory_order_acquire);
    return clock ? clock() : GetTickCount();
}

void SetRefCountedClockForTesting(std::uint64_t (*clock)()) { installedClock.store(clock, std::memory_order_release); }
