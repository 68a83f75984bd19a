/*
 * Hands out 64-byte aligned blocks and holds released ones for the next request of the same size.
 * The rounded size ties both ends together: allocateUncleared stores it in the deleter, and
 * FreeAligned uses it to decide on keeping the block and as the key for finding it again. One
 * mutex guards the map and its byte total.
 */
#include "platform/compute/aligned_storage.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/system/huge_pages.h"

namespace compute_detail {
namespace {

constexpr std::size_t kAlignment = 64;

// A block from the system: 64-byte aligned, and from two huge pages up on huge pages.
unsigned char* allocateFromSystem(std::size_t size) noexcept {
    void* p = size < 2 * kHugePageBytes ? std::aligned_alloc(kAlignment, size) : AllocateOnHugePages(size);
    return static_cast<unsigned char*>(p);
}

// Released large blocks by size.
struct KeptBlocks {
    std::mutex mutex;
    std::multimap<std::size_t, unsigned char*> blocks;
    std::size_t bytes = 0;

    unsigned char* take(std::size_t size) {
        std::lock_guard lock(mutex);
        // Only an exact match will do, because the new owner's deleter records the requested size,
        // not the block's.
        const auto it = blocks.find(size);
        if (it == blocks.end()) return nullptr;
        unsigned char* p = it->second;
        blocks.erase(it);
        bytes -= size;
        return p;
    }
    bool keep(unsigned char* p, std::size_t size) {
        std::lock_guard lock(mutex);
        if (bytes + size > kKeptBytes) return false;
        try {
            blocks.emplace(size, p);
        } catch (...) {
            // The map node could not be allocated; ownership stays with the caller, which frees
            // the block, and the total is still unchanged.
            return false;
        }
        bytes += size;
        return true;
    }
};

KeptBlocks& kept() {
    static KeptBlocks* const instance = new KeptBlocks();  // lives until exit: blocks are freed late
    return *instance;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer builds free every block, so that a use after release is caught.
bool keepable(std::size_t) { return false; }
#else
bool keepable(std::size_t size) { return size >= kKeptBlockMin && size <= kKeptBlockMax; }
#endif

}  // namespace

void FreeAligned::operator()(unsigned char* p) const noexcept {
    if (!p) return;
    if (keepable(size) && kept().keep(p, size)) return;
    std::free(p);
}

AlignedBytes allocateUncleared(std::size_t length) noexcept {
    if (length > (std::size_t(1) << 40)) return nullptr;
    // A length of 100 becomes 128, and 0 becomes 64, so an empty request still gets a real block.
    const std::size_t rounded = length == 0 ? kAlignment : (length + kAlignment - 1) / kAlignment * kAlignment;
    unsigned char* p = keepable(rounded) ? kept().take(rounded) : nullptr;
    if (!p) p = allocateFromSystem(rounded);
    return AlignedBytes(p, FreeAligned{rounded});
}

AlignedBytes allocateZeroed(std::size_t length) noexcept {
    AlignedBytes bytes = allocateUncleared(length);
    // Clears the rounded size, so the padding behind the requested length is zero too.
    if (bytes) std::memset(bytes.get(), 0, bytes.get_deleter().size);
    return bytes;
}

std::size_t keptBytes() noexcept {
    std::lock_guard lock(kept().mutex);
    return kept().bytes;
}

}  // namespace compute_detail
