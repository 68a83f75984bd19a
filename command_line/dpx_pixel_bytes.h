#pragma once
// The length a DPX file must have to hold the pixels its header declares. The image library reads
// the pixels of a DPX file cut short without a word (the rows it lacks come out as whatever the
// memory held), so the reader compares the file's length with this first.

#include <cstddef>
#include <cstdint>
#include <optional>

// Bytes of a DPX header needed to find the first image element's size, layout and data offset.
inline constexpr std::size_t kDpxHeaderBytes = 820;

// The smallest file length that holds every pixel of the first image element, from the file's
// first `size` bytes; nullopt when the header does not say (not a DPX header, run-length encoded
// pixels, a component layout it does not name). Packed and filled layouts are counted at their
// density, without the padding some lines may carry, so a sound file is never below it.
std::optional<std::uint64_t> DpxPixelDataEnd(const unsigned char* header, std::size_t size);
