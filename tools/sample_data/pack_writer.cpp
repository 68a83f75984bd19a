/*
 * Serialises a camera pack into one byte vector and hands the finished bytes to WriteDataToFile.
 * The vector starts with version and checksum; every field after them is a chunk of payload size,
 * type and payload, ending with an empty end chunk. The helpers only append, so the order of calls
 * in pack_file_bytes is the order in the file. Numbers are copied as they lie in memory, so the
 * file has the byte order of the machine that writes it.
 */
#include "tools/sample_data/pack_writer.h"

#include <cstring>

#include "resources/file_functions.h"

namespace camerapack {

namespace {

void append_bytes(std::vector<unsigned char>& file, const void* bytes, std::size_t size) {
    // The end chunk and empty texts come here with size 0, possibly with a null pointer, which
    // memcpy must not be given.
    if (size == 0) return;
    const std::size_t at = file.size();
    file.resize(at + size);
    std::memcpy(file.data() + at, bytes, size);
}

void append_u32(std::vector<unsigned char>& file, std::uint32_t value) { append_bytes(file, &value, 4); }

// The text is stored without a terminator, its length being the chunk size; an empty text still
// gives an 8-byte chunk, unlike an empty curve or LUT, which is left out.
void append_text(std::vector<unsigned char>& file, chunk_type type, const std::string& text) {
    append_chunk(file, static_cast<std::uint32_t>(type), text.data(), static_cast<std::uint32_t>(text.size()));
}

// Keys take one signed byte, so only -128 to 127 survive the narrowing; -1 is stored as 0xFF.
void append_key(std::vector<unsigned char>& file, chunk_type type, std::int32_t key) {
    const auto byte = static_cast<signed char>(key);
    append_chunk(file, static_cast<std::uint32_t>(type), &byte, 1);
}

void append_matrix(std::vector<unsigned char>& file, chunk_type type, const math::matrix4<float>& matrix) {
    append_chunk(file, static_cast<std::uint32_t>(type), matrix.m, sizeof matrix.m);
}

void append_curve(std::vector<unsigned char>& file, chunk_type type, const math::linear_spline<float>& curve) {
    const auto& points = curve.points();
    if (points.empty()) return;  // a curve chunk holds at least one point
    std::vector<float> pairs;
    for (const auto& point : points) {
        pairs.push_back(point.x);
        pairs.push_back(point.y);
    }
    // Each point is two 4-byte floats, x then y, so three points give a payload of 24 bytes.
    append_chunk(file, static_cast<std::uint32_t>(type), pairs.data(), static_cast<std::uint32_t>(pairs.size() * 4));
}

void append_lut(std::vector<unsigned char>& file, chunk_type type, const lut& table) {
    if (table.data.empty() && table.n == 0 && table.size == 0) return;
    // The payload size includes the two u32 fields ahead of the floats: 4 channels of 64 x 64 x 64
    // entries are 1048576 floats, giving 8 + 4194304 = 4194312. The header is written by hand
    // because append_chunk takes a single contiguous payload.
    const auto bytes = static_cast<std::uint32_t>(8 + table.data.size() * sizeof(float));
    append_u32(file, bytes);
    append_u32(file, static_cast<std::uint32_t>(type));
    append_u32(file, table.n);
    append_u32(file, table.size);
    append_bytes(file, table.data.data(), table.data.size() * sizeof(float));
}

}  // namespace

void append_chunk(std::vector<unsigned char>& file, std::uint32_t type, const void* payload, std::uint32_t size) {
    append_u32(file, size);
    append_u32(file, type);
    append_bytes(file, payload, size);
}

std::vector<unsigned char> pack_file_bytes(pack contents, const std::string& manufacturer, const std::string& profile) {
    // Both names go into the by-value copy before checksum() is read below, so the caller's pack
    // stays unchanged and the checksum comes from a pack carrying the names written.
    contents.set_manufacturer(manufacturer);
    contents.set_profile(profile);
    std::vector<unsigned char> file;
    // Room for two LUTs of the forward table's size plus the small chunks; this only saves
    // reallocations, as the vector still grows if needed.
    file.reserve(64 + 2 * (8 + contents.forward_lut().data.size() * 4) + 4096);
    append_u32(file, contents.version());
    append_u32(file, contents.checksum());
    append_text(file, chunk_type::manufacturer, manufacturer);
    append_text(file, chunk_type::model, contents.model());
    append_text(file, chunk_type::profile, profile);
    append_key(file, chunk_type::gamma, contents.gamma());
    append_key(file, chunk_type::gamut, contents.gamut());
    append_key(file, chunk_type::data_range, contents.data_range());
    const math::vector2<float> clipping = contents.clipping();
    const float clip[2] = {clipping.x, clipping.y};
    append_chunk(file, static_cast<std::uint32_t>(chunk_type::clipping), clip, sizeof clip);
    append_matrix(file, chunk_type::rgb_to_xyz_matrix, contents.rgb_to_xyz_matrix());
    append_matrix(file, chunk_type::xyz_to_rgb_matrix, contents.xyz_to_rgb_matrix());
    append_key(file, chunk_type::target_gamma, contents.target_gamma());
    append_key(file, chunk_type::target_gamut, contents.target_gamut());
    append_matrix(file, chunk_type::target_rgb_to_xyz_matrix, contents.target_rgb_to_xyz_matrix());
    append_matrix(file, chunk_type::target_xyz_to_rgb_matrix, contents.target_xyz_to_rgb_matrix());
    append_curve(file, chunk_type::cv_to_lin, contents.cv_to_lin());
    append_curve(file, chunk_type::lin_to_cv, contents.lin_to_cv());
    append_lut(file, chunk_type::forward_lut, contents.forward_lut());
    append_lut(file, chunk_type::reverse_lut, contents.reverse_lut());
    append_key(file, chunk_type::codec_colorspace, contents.codec_colorspace());
    append_key(file, chunk_type::codec_data_range, contents.codec_data_range());
    append_key(file, chunk_type::codec_transfer_function, contents.codec_transfer_function());
    append_chunk(file, static_cast<std::uint32_t>(chunk_type::end), nullptr, 0);
    return file;
}

int write_pack_file(const std::string& path, const pack& contents, const std::string& manufacturer,
                    const std::string& profile, char* err) {
    const std::vector<unsigned char> file = pack_file_bytes(contents, manufacturer, profile);
    return WriteDataToFile(path.c_str(), file.data(), file.size(), err);
}

}  // namespace camerapack
