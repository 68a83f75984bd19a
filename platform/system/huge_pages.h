#pragma once
// Memory for a large buffer that is filled right after it is made (a frame, a tile, a whole
// image's samples): fresh pages cost the kernel a fault each on first touch, and asking for huge
// pages spares most of them.

#include <cstddef>

inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// At least `bytes` bytes (rounded up to whole huge pages), aligned to a huge page, with the kernel
// asked for huge pages over them (a hint: without huge pages the memory works the same). Its
// contents are whatever the system hands out. Freed with std::free; null when it cannot be had.
void* AllocateOnHugePages(std::size_t bytes) noexcept;
