#pragma once
// Zeroed, 64-byte aligned memory owned by a buffer or a texture, so kernels can use wide
// vector loads and rows never share a cache line with another allocation's data.

#include <cstddef>
#include <memory>

namespace compute_detail {

struct FreeAligned {
    void operator()(unsigned char* p) const noexcept;
};
using AlignedBytes = std::unique_ptr<unsigned char[], FreeAligned>;

// Null when the memory cannot be had (or `length` is absurd); never throws.
AlignedBytes allocateZeroed(std::size_t length) noexcept;

}  // namespace compute_detail
