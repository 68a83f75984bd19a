#pragma once
// Writes camera profile pack files in the layout camerapack::loader reads: header (version,
// checksum), then one chunk per field, then the end chunk.

#include <cstdint>
#include <string>
#include <vector>

#include "camera_profiles/camera_pack.h"
#include "camera_profiles/camera_pack_loader.h"

namespace camerapack {

// Appends one chunk: u32 payload size, u32 type, the payload.
void append_chunk(std::vector<unsigned char>& file, std::uint32_t type, const void* payload, std::uint32_t size);

// The whole file of `contents` with `manufacturer` and `profile` (which a pack does not give
// back, so the caller names them); the stored checksum is that of the pack the file loads into.
std::vector<unsigned char> pack_file_bytes(pack contents, const std::string& manufacturer, const std::string& profile);

// Writes pack_file_bytes to `path` through a temporary file. Returns 0 or the code of
// WriteDataToFile with its message in `err` (1024 bytes).
int write_pack_file(const std::string& path, const pack& contents, const std::string& manufacturer,
                    const std::string& profile, char* err);

}  // namespace camerapack
