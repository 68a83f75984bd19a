#include "camera_profiles/camera_pack_loader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camera_profiles/crc32.h"
#include "resources/file_functions.h"

namespace camerapack {

namespace {

// A read-only file of known size (from fstat) read in one forward pass.
class pack_file {
public:
    explicit pack_file(const std::string& path) : fd_(hv::files::open_regular_file(path.c_str())) {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            close();
            return;
        }
        remaining_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~pack_file() { close(); }
    pack_file(const pack_file&) = delete;
    pack_file& operator=(const pack_file&) = delete;

    bool is_open() const { return fd_ >= 0; }
    std::uint64_t remaining() const { return remaining_; }

    // Reads up to `count` bytes; returns how many arrived (fewer at the end of the file).
    std::uint64_t read(void* into, std::uint64_t count) {
        auto* bytes = static_cast<unsigned char*>(into);
        std::uint64_t done = 0;
        while (done < count) {
            const ssize_t got = ::read(fd_, bytes + done, static_cast<size_t>(count - done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::uint64_t>(got);
        }
        remaining_ = remaining_ > done ? remaining_ - done : 0;
        return done;
    }

    bool skip(std::uint64_t count) {
        if (::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0) return false;
        remaining_ = remaining_ > count ? remaining_ - count : 0;
        return true;
    }

    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    std::uint64_t remaining_ = 0;
};

[[noreturn]] void invalid_size(chunk_type type) {
    throw std::runtime_error("Invalid size of pack chunk " + std::to_string(static_cast<std::uint32_t>(type)) + ".");
}

void require_size(chunk_type type, unsigned int size, unsigned int expected) {
    if (size != expected) invalid_size(type);
}

std::int32_t first_byte(chunk_type type, const char* payload, unsigned int size) {
    if (size < 1) invalid_size(type);
    return static_cast<std::int32_t>(static_cast<signed char>(payload[0]));
}

bool is_target(chunk_type type) { return (static_cast<std::uint32_t>(type) & kTargetChunkBit) != 0; }

math::matrix4<float> matrix_payload(chunk_type type, const char* payload, unsigned int size) {
    require_size(type, size, 64);
    math::matrix4<float> matrix{};
    std::memcpy(matrix.m, payload, 64);
    return matrix;
}

[[noreturn]] void invalid_points(chunk_type type) {
    throw std::runtime_error("Invalid points in pack chunk " + std::to_string(static_cast<std::uint32_t>(type)) + ".");
}

// The checksum leaves the tables out when the gamma key is set while the render still decodes
// with them, so a table is checked for what its spline cannot evaluate: a value that is not a
// finite number. Any order of finite points evaluates (repeated x, as a clamped curve's inverse
// has, take the right-hand point; x out of order are searched in turn), so none is refused.
void check_camera_curve(chunk_type type, const std::vector<math::vector2<float>>& points) {
    for (const math::vector2<float>& point : points)
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) invalid_points(type);
}

void require_point_table(chunk_type type, unsigned int size) {
    if (size < 8 || size % 8 != 0) invalid_size(type);
}

// The curve of a point table; the points are moved into it, not copied.
math::linear_spline<float> curve_of(chunk_type type, std::vector<math::vector2<float>>&& points) {
    check_camera_curve(type, points);
    math::linear_spline<float> curve;
    curve.set_range(points.front().x, points.back().x);
    curve.set_points(std::move(points));
    curve.set_normalized_input(false);
    return curve;
}

math::linear_spline<float> curve_payload(chunk_type type, const char* payload, unsigned int size) {
    require_point_table(type, size);
    std::vector<math::vector2<float>> points(size / 8);
    std::memcpy(points.data(), payload, size);
    return curve_of(type, std::move(points));
}

// A LUT chunk's n and size words and the count of floats they announce.
struct lut_shape {
    std::uint32_t n = 0;
    std::uint32_t size = 0;
    std::uint64_t floats = 0;
};

// Reads the n and size words and checks them against the payload: n x size^3 floats must lie
// inside it, and every product is checked for overflow.
lut_shape shape_of(chunk_type type, const char* words, unsigned int size) {
    if (size < 8) invalid_size(type);
    lut_shape shape;
    std::memcpy(&shape.n, words, 4);
    std::memcpy(&shape.size, words + 4, 4);
    std::uint64_t floats = shape.n;
    for (int axis = 0; axis < 3; ++axis) {
        if (__builtin_mul_overflow(floats, static_cast<std::uint64_t>(shape.size), &floats)) invalid_size(type);
    }
    if (floats > (size - 8u) / sizeof(float)) invalid_size(type);
    shape.floats = floats;
    return shape;
}

lut lut_payload(chunk_type type, const char* payload, unsigned int size) {
    const lut_shape shape = shape_of(type, payload, size);
    lut table;
    table.n = shape.n;
    table.size = shape.size;
    table.data.resize(static_cast<std::size_t>(shape.floats));
    if (shape.floats != 0)
        std::memcpy(table.data.data(), payload + 8, static_cast<std::size_t>(shape.floats) * sizeof(float));
    return table;
}

[[noreturn]] void past_end() { throw std::runtime_error("Pack chunk runs past the end of the file."); }

// Reads a LUT chunk's payload from the file: its floats go straight into the LUT, with no copy
// of the payload in between. Bytes after the floats are skipped.
lut read_lut(pack_file& file, chunk_type type, unsigned int size) {
    char words[8] = {};
    if (size >= 8 && file.read(words, 8) < 8) past_end();
    const lut_shape shape = shape_of(type, words, size);
    lut table;
    table.n = shape.n;
    table.size = shape.size;
    table.data.resize(static_cast<std::size_t>(shape.floats));
    const std::uint64_t bytes = shape.floats * sizeof(float);
    if (file.read(table.data.data(), bytes) < bytes) past_end();
    if (!file.skip(size - 8u - bytes)) past_end();
    return table;
}

// Reads a text chunk's bytes into the string that becomes the field, through a small block that
// stays in the core's cache: the string's memory is written once, with no zero-filling first.
std::string read_text(pack_file& file, unsigned int size) {
    std::string text;
    text.reserve(size);
    const std::size_t block_size = std::min<std::size_t>(size, std::size_t{1} << 16);
    const std::unique_ptr<char[]> block(new char[block_size == 0 ? 1 : block_size]);
    while (text.size() < size) {
        const std::size_t step = std::min<std::size_t>(block_size, size - text.size());
        if (file.read(block.get(), step) < step) past_end();
        text.append(block.get(), step);
    }
    return text;
}

// Reads a point table straight into the points that the curve then takes over.
math::linear_spline<float> read_curve(pack_file& file, chunk_type type, unsigned int size) {
    require_point_table(type, size);
    std::vector<math::vector2<float>> points(size / 8);
    static_assert(sizeof(math::vector2<float>) == 8);
    if (file.read(points.data(), size) < size) past_end();
    return curve_of(type, std::move(points));
}

// Uninitialised bytes that a file is read through.
struct stream_buffer {
    stream_buffer() = default;
    explicit stream_buffer(std::size_t bytes) : storage(new char[bytes]), length(bytes) {}
    char* data() { return storage.get(); }
    std::size_t size() const { return length; }

    std::unique_ptr<char[]> storage;
    std::size_t length = 0;
};

// Reads a LUT chunk's payload through a small buffer, keeping only its checksum digest.
lut_digest digest_lut(pack_file& file, chunk_type type, unsigned int size, stream_buffer& buffer) {
    char words[8] = {};
    if (size >= 8 && file.read(words, 8) < 8) past_end();
    const lut_shape shape = shape_of(type, words, size);
    std::uint32_t crc = crc32_extend(0, words, 8);
    for (std::uint64_t left = shape.floats * sizeof(float); left > 0;) {
        const std::uint64_t step = std::min<std::uint64_t>(left, buffer.size());
        if (file.read(buffer.data(), step) < step) past_end();
        crc = crc32_extend(crc, buffer.data(), static_cast<std::size_t>(step));
        left -= step;
    }
    if (!file.skip(size - 8u - shape.floats * sizeof(float))) past_end();
    return {crc, 8 + shape.floats * sizeof(float)};
}

}  // namespace

loader::loader() {
    using namespace std::placeholders;
    const auto bind = [this](void (loader::*member)(chunk_type, char*, unsigned int, pack&)) {
        return handler(std::bind(member, this, _1, _2, _3, _4));
    };
    handlers_[chunk_type::manufacturer] = bind(&loader::load_manufacturer);
    handlers_[chunk_type::model] = bind(&loader::load_model);
    handlers_[chunk_type::gamma] = bind(&loader::load_gamma);
    handlers_[chunk_type::gamut] = bind(&loader::load_gamut);
    handlers_[chunk_type::data_range] = bind(&loader::load_data_range);
    handlers_[chunk_type::rgb_to_xyz_matrix] = bind(&loader::load_rgb_to_xyz_matrix);
    handlers_[chunk_type::xyz_to_rgb_matrix] = bind(&loader::load_xyz_to_rgb_matrix);
    handlers_[chunk_type::clipping] = bind(&loader::load_clipping);
    handlers_[chunk_type::cv_to_lin] = bind(&loader::load_cv_to_lin);
    handlers_[chunk_type::lin_to_cv] = bind(&loader::load_lin_to_cV);
    handlers_[chunk_type::forward_lut] = bind(&loader::load_forward_lut);
    handlers_[chunk_type::reverse_lut] = bind(&loader::load_reverse_lut);
    handlers_[chunk_type::profile] = bind(&loader::load_profile);
    handlers_[chunk_type::codec_colorspace] = bind(&loader::load_codec_colorspace);
    handlers_[chunk_type::codec_data_range] = bind(&loader::load_codec_data_range);
    handlers_[chunk_type::codec_transfer_function] = bind(&loader::load_codec_transfer_function);
    handlers_[chunk_type::target_gamma] = bind(&loader::load_gamma);
    handlers_[chunk_type::target_gamut] = bind(&loader::load_gamut);
    handlers_[chunk_type::target_rgb_to_xyz_matrix] = bind(&loader::load_rgb_to_xyz_matrix);
    handlers_[chunk_type::target_xyz_to_rgb_matrix] = bind(&loader::load_xyz_to_rgb_matrix);
}

pack loader::load(const std::string& path) { return read(path, true); }

void loader::verify(const std::string& path) { read(path, false); }

pack loader::read(const std::string& path, bool keep_luts) {
    pack_file file(path);
    if (!file.is_open()) throw std::invalid_argument("Failed to load file. Path not found.");

    std::uint32_t header[2] = {0, 0};  // version, stored checksum; missing bytes count as 0
    file.read(header, sizeof header);
    pack result(header[0]);

    lut_digest forward = digest(lut{});
    lut_digest reverse = forward;
    // LUTs being verified pass through this buffer, small enough to stay in the core's cache.
    stream_buffer buffer;
    if (!keep_luts) buffer = stream_buffer(std::size_t{1} << 17);

    while (file.remaining() > 0) {
        std::uint32_t words[2];  // payload size, chunk type
        if (file.read(words, sizeof words) < sizeof words) break;
        const unsigned int size = words[0];
        const auto type = static_cast<chunk_type>(words[1]);
        if (type == chunk_type::end) break;
        const auto found = handlers_.find(type);
        if (found == handlers_.end()) {
            // Unrecognised kinds are skipped, also when they run past the end of the file: the
            // next read then finds the end.
            if (!file.skip(size)) past_end();
            continue;
        }
        // A handled chunk is read into memory: its size must be bytes the file holds.
        if (size > file.remaining()) past_end();
        // Each chunk is read into its final place once: a large one costs its own size, no more.
        switch (type) {
            case chunk_type::forward_lut:
            case chunk_type::reverse_lut:
                if (keep_luts) {
                    lut table = read_lut(file, type, size);
                    type == chunk_type::forward_lut ? result.set_forward_lut(std::move(table))
                                                    : result.set_reverse_lut(std::move(table));
                } else {
                    (type == chunk_type::forward_lut ? forward : reverse) = digest_lut(file, type, size, buffer);
                }
                break;
            case chunk_type::model: result.set_model(read_text(file, size)); break;
            case chunk_type::manufacturer: result.set_manufacturer(read_text(file, size)); break;
            case chunk_type::profile: result.set_profile(read_text(file, size)); break;
            case chunk_type::cv_to_lin: result.set_cv_to_lin(read_curve(file, type, size)); break;
            case chunk_type::lin_to_cv: result.set_lin_to_cv(read_curve(file, type, size)); break;
            default: {
                std::unique_ptr<char[]> payload(new char[size == 0 ? 1 : size]);
                if (file.read(payload.get(), size) < size) past_end();
                found->second(type, payload.get(), size, result);
            }
        }
    }
    file.close();

    const std::uint32_t computed = keep_luts ? result.checksum() : result.checksum(forward, reverse);
    if (computed != header[1]) throw std::runtime_error("Checksum does not match the original file.");
    return result;
}

void loader::load_manufacturer(chunk_type, char* payload, unsigned int size, pack& target) {
    target.set_manufacturer(std::string(payload, size));
}

void loader::load_model(chunk_type, char* payload, unsigned int size, pack& target) {
    target.set_model(std::string(payload, size));
}

void loader::load_profile(chunk_type, char* payload, unsigned int size, pack& target) {
    target.set_profile(std::string(payload, size));
}

void loader::load_gamma(chunk_type type, char* payload, unsigned int size, pack& target) {
    const std::int32_t value = first_byte(type, payload, size);
    is_target(type) ? target.set_target_gamma(value) : target.set_gamma(value);
}

void loader::load_gamut(chunk_type type, char* payload, unsigned int size, pack& target) {
    const std::int32_t value = first_byte(type, payload, size);
    is_target(type) ? target.set_target_gamut(value) : target.set_gamut(value);
}

void loader::load_data_range(chunk_type type, char* payload, unsigned int size, pack& target) {
    target.set_data_range(first_byte(type, payload, size));
}

void loader::load_codec_colorspace(chunk_type type, char* payload, unsigned int size, pack& target) {
    target.set_codec_colorspace(first_byte(type, payload, size));
}

void loader::load_codec_transfer_function(chunk_type type, char* payload, unsigned int size, pack& target) {
    target.set_codec_transfer_function(first_byte(type, payload, size));
}

void loader::load_codec_data_range(chunk_type type, char* payload, unsigned int size, pack& target) {
    target.set_codec_data_range(first_byte(type, payload, size));
}

void loader::load_rgb_to_xyz_matrix(chunk_type type, char* payload, unsigned int size, pack& target) {
    const math::matrix4<float> matrix = matrix_payload(type, payload, size);
    is_target(type) ? target.set_target_rgb_to_xyz_matrix(matrix) : target.set_rgb_to_xyz_matrix(matrix);
}

void loader::load_xyz_to_rgb_matrix(chunk_type type, char* payload, unsigned int size, pack& target) {
    const math::matrix4<float> matrix = matrix_payload(type, payload, size);
    is_target(type) ? target.set_target_xyz_to_rgb_matrix(matrix) : target.set_xyz_to_rgb_matrix(matrix);
}

void loader::load_clipping(chunk_type type, char* payload, unsigned int size, pack& target) {
    require_size(type, size, 8);
    math::vector2<float> clipping{0.0f, 0.0f};
    std::memcpy(&clipping.x, payload, 4);
    std::memcpy(&clipping.y, payload + 4, 4);
    target.set_clipping(clipping);
}

void loader::load_cv_to_lin(chunk_type type, char* payload, unsigned int size, pack& target) {
    target.set_cv_to_lin(curve_payload(type, payload, size));
}

void loader::load_lin_to_cV(chunk_type type, char* payload, unsigned int size, pack& target) {
    target.set_lin_to_cv(curve_payload(type, payload, size));
}

void loader::load_forward_lut(chunk_type type, char* payload, unsigned int size, pack& target) {
    target.set_forward_lut(lut_payload(type, payload, size));
}

void loader::load_reverse_lut(chunk_type type, char* payload, unsigned int size, pack& target) {
    target.set_reverse_lut(lut_payload(type, payload, size));
}

}  // namespace camerapack
