// What loading a pack with one huge chunk costs in memory: the chunk is read into its final place
// once, so a text or a LUT costs its own size and a point table the curve it becomes, however the
// file came to announce so many bytes (here a sparse file: large, yet almost nothing on disk).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "camera_profiles/camera_pack.h"
#include "camera_profiles/camera_pack_loader.h"
#include "tests/support/allocation_peak.h"
#include "tests/support/temp_dir.h"

namespace {

using camerapack::chunk_type;

// Writes the header and one chunk's head and first bytes, then stretches the file over the rest of
// the payload without writing it (the bytes read as 0).
void write_sparse_pack(const std::string& path, std::uint32_t stored, chunk_type type, std::uint32_t size,
                       const std::vector<unsigned char>& first_bytes) {
    const std::uint32_t head[4] = {0, stored, size, static_cast<std::uint32_t>(type)};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head, sizeof head), static_cast<ssize_t>(sizeof head));
    if (!first_bytes.empty()) {
        ASSERT_EQ(::write(fd, first_bytes.data(), first_bytes.size()), static_cast<ssize_t>(first_bytes.size()));
    }
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(sizeof head) + size), 0);
    ASSERT_EQ(::close(fd), 0);
}

void write_file(const std::string& path, std::uint32_t stored, chunk_type type, const std::vector<float>& payload) {
    const std::uint32_t head[4] = {0, stored, static_cast<std::uint32_t>(payload.size() * 4),
                                   static_cast<std::uint32_t>(type)};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head, sizeof head), static_cast<ssize_t>(sizeof head));
    const auto bytes = static_cast<ssize_t>(payload.size() * 4);
    ASSERT_EQ(::write(fd, payload.data(), static_cast<std::size_t>(bytes)), bytes);
    ASSERT_EQ(::close(fd), 0);
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(PackMemory, AHugeChunkCostsAboutItsOwnSize) {
    hvtest::TempDir dir;
    const std::string path = dir.file("huge.pack");
    struct Case {
        const char* what;
        std::function<void()> write;
        std::size_t chunk_bytes;
        // Held at most, as a multiple of the chunk's size: 1 for a text or a LUT; 3 for a point
        // table, whose curve keeps its float points and their x and y widened to double.
        double most;
        std::function<void(const camerapack::pack&)> check;
    };
    const std::uint32_t text_bytes = 128 * kMiB;
    const std::uint32_t lut_points = 200;  // 4 x 200^3 floats: 122 MiB
    const std::uint32_t curve_points = 2 * kMiB;
    const std::vector<Case> cases = {
        {"a sparse model name of 128 MiB",
         [&] {
             camerapack::pack expected(0);
             expected.set_model(std::string(text_bytes, '\0'));
             write_sparse_pack(path, expected.checksum(), chunk_type::model, text_bytes, {});
         },
         text_bytes, 1.0, [&](const camerapack::pack& pack) { EXPECT_EQ(pack.model().size(), text_bytes); }},
        {"a sparse forward LUT of 122 MiB",
         [&] {
             camerapack::pack expected(0);
             expected.set_forward_lut(
                 camerapack::lut{4, lut_points, std::vector<float>(4ull * lut_points * lut_points * lut_points)});
             const std::uint32_t words[2] = {4, lut_points};
             std::vector<unsigned char> first(8);
             std::memcpy(first.data(), words, 8);
             write_sparse_pack(path, expected.checksum(), chunk_type::forward_lut,
                               8 + 16 * lut_points * lut_points * lut_points, first);
         },
         16ull * lut_points * lut_points * lut_points, 1.0,
         [&](const camerapack::pack& pack) { EXPECT_EQ(pack.forward_lut().size, lut_points); }},
        {"a point table of 16 MiB",
         [&] {
             std::vector<float> payload;
             std::vector<math::vector2<float>> points;
             for (std::uint32_t i = 0; i < curve_points; ++i) {
                 points.push_back({static_cast<float>(i), static_cast<float>(i) * 0.5f});
                 payload.push_back(points.back().x);
                 payload.push_back(points.back().y);
             }
             math::linear_spline<float> curve;
             curve.set_points(points);
             camerapack::pack expected(0);
             expected.set_cv_to_lin(curve);
             write_file(path, expected.checksum(), chunk_type::cv_to_lin, payload);
         },
         8ull * curve_points, 3.0,
         [&](const camerapack::pack& pack) { EXPECT_EQ(pack.cv_to_lin().points().size(), curve_points); }},
    };
    camerapack::loader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        const std::size_t allowed = static_cast<std::size_t>(c.most * static_cast<double>(c.chunk_bytes)) + kMiB;
        {
            hvtest::AllocationPeak peak;
            const camerapack::pack pack = loader.load(path);
            EXPECT_LE(peak.bytes(), allowed) << "held " << peak.bytes() / kMiB << " MiB";
            c.check(pack);
        }
        hvtest::AllocationPeak peak;
        loader.verify(path);
        EXPECT_LE(peak.bytes(), allowed) << "held " << peak.bytes() / kMiB << " MiB";
    }
}

}  // namespace
