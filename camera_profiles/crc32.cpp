#include "camera_profiles/crc32.h"

#include <zlib.h>

namespace camerapack {

std::uint32_t crc32_update(std::uint32_t crc, const void* bytes, std::size_t count) {
    if (count == 0) return crc;
    return static_cast<std::uint32_t>(::crc32_z(crc, static_cast<const Bytef*>(bytes), count));
}

std::uint32_t crc32_concat(std::uint32_t first, std::uint32_t second, std::uint64_t second_length) {
    return static_cast<std::uint32_t>(::crc32_combine(first, second, static_cast<z_off_t>(second_length)));
}

}  // namespace camerapack
