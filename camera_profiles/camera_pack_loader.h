#pragma once
// Reads and verifies one ".pack" file.
//
// Layout (little-endian): u32 version, u32 stored checksum, then chunks of u32 payload size,
// u32 chunk type and the payload, ending with an end chunk (type 1). Later chunks of a kind
// replace earlier ones; unknown kinds are skipped unread (one that runs past the end of the file
// ends the sequence). Each handled chunk is read once, straight into its field. Bit 28 of a chunk
// type selects the target field for the gamma, gamut and matrix kinds.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "camera_profiles/camera_pack.h"

namespace camerapack {

enum class chunk_type : std::uint32_t {
    end = 1,
    manufacturer = 2,
    model = 3,
    gamma = 4,
    gamut = 5,
    data_range = 6,
    rgb_to_xyz_matrix = 7,
    xyz_to_rgb_matrix = 8,
    clipping = 13,
    cv_to_lin = 14,
    lin_to_cv = 15,
    forward_lut = 16,
    reverse_lut = 17,
    profile = 18,
    codec_colorspace = 19,
    codec_data_range = 20,
    codec_transfer_function = 21,
    target_gamma = 0x10000009,
    target_gamut = 0x1000000A,
    target_rgb_to_xyz_matrix = 0x1000000B,
    target_xyz_to_rgb_matrix = 0x1000000C,
};

inline constexpr std::uint32_t kTargetChunkBit = 0x10000000;

class loader {
public:
    using handler = std::function<void(chunk_type, char*, unsigned int, pack&)>;

    loader();

    // Throws std::invalid_argument "Failed to load file. Path not found." when the file cannot be
    // opened; std::runtime_error "Checksum does not match the original file." on a mismatch;
    // std::runtime_error "Pack chunk runs past the end of the file." for a handled chunk whose
    // size exceeds the bytes left (checked before its memory is allocated); std::runtime_error
    // "Invalid size of pack chunk N." for a payload that breaks its kind's size rules;
    // std::runtime_error "Invalid points in pack chunk N." for a point table holding a value that
    // is not a finite number.
    pack load(const std::string& path);

    // Reads the pack as load does and throws the same errors, but streams each LUT through its
    // checksum instead of keeping it: for telling whether an installed pack is sound.
    void verify(const std::string& path);

    void load_manufacturer(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_model(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_profile(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_gamma(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_gamut(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_data_range(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_rgb_to_xyz_matrix(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_xyz_to_rgb_matrix(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_clipping(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_cv_to_lin(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_lin_to_cV(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_forward_lut(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_reverse_lut(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_codec_colorspace(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_codec_transfer_function(chunk_type type, char* payload, unsigned int size, pack& target);
    void load_codec_data_range(chunk_type type, char* payload, unsigned int size, pack& target);

private:
    // One pass over the chunks; LUTs are kept in the pack, or only digested when keep_luts is
    // false (the returned pack then has empty LUTs).
    pack read(const std::string& path, bool keep_luts);

    std::map<chunk_type, handler> handlers_;
};

}  // namespace camerapack
