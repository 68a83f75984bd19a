/*
 * Replaces the global allocation functions with malloc and free, and lets a test make one large
 * allocation fail. The constructor arms a threshold that allocate checks on every call. The state
 * belongs to the thread, not to the object, so arming, the tested code and fired() must share a
 * thread.
 */
#include "tests/support/allocation_failure.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t failFrom = 0;  // 0: no allocation fails
thread_local bool failed = false;

void* allocate(std::size_t size) {
    if (failFrom != 0 && size >= failFrom) {
        // Disarmed before the throw, so that allocations made while the error is handled succeed.
        failFrom = 0;
        failed = true;
        throw std::bad_alloc();
    }
    // operator new may not return null for size 0, but malloc(0) may, hence the 1.
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace hvtest {

FailLargeAllocation::FailLargeAllocation(std::size_t bytes) {
    failed = false;
    failFrom = bytes;
}

FailLargeAllocation::~FailLargeAllocation() { failFrom = 0; }

bool FailLargeAllocation::fired() const { return failed; }

}  // namespace hvtest

// The replaceable allocation functions.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too: a sanitizer runtime may supply its own nothrow forms, which would then not
// pair with the deletes above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The refusal arrives here as an exception, which must not leave a noexcept function; fired()
    // still reports it.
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
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
