#include "platform/compute/aligned_storage.h"

#include <cstdlib>
#include <cstring>

namespace compute_detail {

void FreeAligned::operator()(unsigned char* p) const noexcept { std::free(p); }

AlignedBytes allocateZeroed(std::size_t length) noexcept {
    constexpr std::size_t alignment = 64;
    if (length > (std::size_t(1) << 40)) return nullptr;
    const std::size_t rounded = (length + alignment - 1) / alignment * alignment;
    void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (!p) return nullptr;
    std::memset(p, 0, rounded == 0 ? alignment : rounded);
    return AlignedBytes(static_cast<unsigned char*>(p));
}

}  // namespace compute_detail
