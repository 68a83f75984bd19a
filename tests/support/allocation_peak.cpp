/*
 * Counts the bytes held through the global operator new and delete, over all threads, and keeps
 * the highest count. An AllocationPeak notes the count when it is made and restarts the shared
 * peak from there, so making a second one also resets what the first one reports.
 */
#include "tests/support/allocation_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

void* allocate(std::size_t size) {
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    // Counts the block's usable size, which release can ask for again without being told the size.
    const std::size_t now = held.fetch_add(::malloc_usable_size(p)) + ::malloc_usable_size(p);
    std::size_t seen = peak.load();
    // A failed exchange reloads seen: with now 300, another thread's 250 means a retry, its 400
    // ends the loop.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    // Asked before free, while the block is still valid.
    held.fetch_sub(::malloc_usable_size(p));
    std::free(p);
}

}  // namespace

namespace hvtest {

AllocationPeak::AllocationPeak() : base_(held.load()) { peak.store(base_); }

std::size_t AllocationPeak::bytes() const {
    const std::size_t top = peak.load();
    // A later object may have lowered the peak below base_; the unsigned difference would wrap.
    return top > base_ ? top - base_ : 0;
}

}  // namespace hvtest

// The replaceable allocation functions.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
