/*
 * Rounds a request up to whole huge pages, allocates it aligned and passes the kernel the hint.
 */
#include "platform/system/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

void* AllocateOnHugePages(std::size_t bytes) noexcept {
    if (bytes > SIZE_MAX - kHugePageBytes) return nullptr;
    // Subtracting first rounds up without overflow: 2097153 bytes take 2 pages, and 0 bytes take
    // 1.
    const std::size_t pages = bytes == 0 ? 1 : (bytes - 1) / kHugePageBytes + 1;
    const std::size_t rounded = pages * kHugePageBytes;
    void* p = std::aligned_alloc(kHugePageBytes, rounded);
    if (p != nullptr) ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}
