#pragma once
// CRC-32 (zlib/PNG polynomial) over a run of bytes, continued from an earlier value; and the CRC
// of two runs laid end to end, found from each run's CRC and the second run's length.

#include <cstddef>
#include <cstdint>

namespace camerapack {

std::uint32_t crc32_update(std::uint32_t crc, const void* bytes, std::size_t count);
std::uint32_t crc32_concat(std::uint32_t first, std::uint32_t second, std::uint64_t second_length);

}  // namespace camerapack
