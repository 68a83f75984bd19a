#pragma once
// 64-byte aligned memory owned by a buffer or a texture, zeroed unless its owner fills it whole
// first, so kernels can use wide vector loads and rows never share a cache line with another
// allocation's data.
//
// Large blocks (tiles, working textures, read-backs) are kept when released and handed out again
// for the next block of the same size: renders allocate the same few sizes tile after
// tile, and fresh pages from the system cost a fault each on first touch, often more than the
// work done on them. What is kept is bounded (kKeptBytes); a block of the same size is only kept
// after it was in use, so keeping them adds nothing to the process's peak memory. AddressSanitizer
// builds keep nothing, so that a use after release is caught.

#include <cstddef>
#include <memory>

namespace compute_detail {

// Blocks of at least this many bytes are kept for reuse; smaller ones go back to the allocator.
inline constexpr std::size_t kKeptBlockMin = std::size_t(64) << 10;
// Blocks above this size are never kept (whole frames); nor more than kKeptBytes in all.
inline constexpr std::size_t kKeptBlockMax = std::size_t(64) << 20;
inline constexpr std::size_t kKeptBytes = std::size_t(256) << 20;

struct FreeAligned {
    std::size_t size = 0;  // the block's allocated size
    void operator()(unsigned char* p) const noexcept;
};
using AlignedBytes = std::unique_ptr<unsigned char[], FreeAligned>;

// Null when the memory cannot be had (or `length` is absurd); never throws.
AlignedBytes allocateZeroed(std::size_t length) noexcept;
// The same without the zeroing: the contents are whatever the block last held.
AlignedBytes allocateUncleared(std::size_t length) noexcept;

// Bytes held for reuse now (for tests).
std::size_t keptBytes() noexcept;

}  // namespace compute_detail
