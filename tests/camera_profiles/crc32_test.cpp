// Splicing CRCs: the checksum of two runs laid end to end, from each run's checksum, must be
// exactly what Boost's CRC gives over the joined bytes; so must a CRC continued from a checksum,
// and the sixteen-bytes-a-step CRC, from any start, over any length and alignment.

#include "camera_profiles/crc32.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<unsigned char> noise(std::size_t count, std::uint32_t seed) {
    std::vector<unsigned char> bytes(count);
    for (auto& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

std::uint32_t crc_of(const unsigned char* bytes, std::size_t count) {
    boost::crc_32_type crc;
    crc.process_bytes(bytes, count);
    return crc.checksum();
}

std::uint32_t crc_of(const std::vector<unsigned char>& bytes) { return crc_of(bytes.data(), bytes.size()); }

TEST(Crc32, SplicedRunsMatchTheJoinedBytes) {
    struct Case {
        std::size_t first;
        std::size_t second;
    } cases[] = {
        {0, 0},      {0, 1},      {1, 0},        {0, 1000},     {1000, 0},
        {1, 1},      {1, 4},      {4, 1},        {3, 5},        {4, 4},
        {1000, 999}, {999, 1000}, {1, 1u << 20}, {1u << 20, 1}, {1000, (1u << 20) + 3},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second << " bytes");
        const std::vector<unsigned char> first = noise(c.first, seed++);
        const std::vector<unsigned char> second = noise(c.second, seed++);
        std::vector<unsigned char> joined = first;
        joined.insert(joined.end(), second.begin(), second.end());
        const std::uint32_t expected = crc_of(joined);

        EXPECT_EQ(camerapack::crc32_concat(crc_of(first), crc_of(second), second.size()), expected);

        boost::crc_32_type continued = camerapack::crc32_continuing(crc_of(first));
        continued.process_bytes(second.data(), second.size());
        EXPECT_EQ(continued.checksum(), expected);
    }
}

TEST(Crc32, ExtendingGivesBoostsChecksumAtEveryLengthAndAlignment) {
    const std::vector<unsigned char> bytes = noise((1u << 20) + 64, 7);
    // Lengths around the sixteen-byte step, and a whole LUT's worth, each read in place from every
    // address modulo sixteen: the start moves across one buffer, from a sixteen-byte boundary on.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(bytes.data());
    const unsigned char* const boundary = bytes.data() + (16 - address % 16) % 16;
    for (const std::size_t length : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 255u, 1000u, 1u << 20}) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            SCOPED_TRACE(testing::Message() << length << " bytes from 16n + " << offset);
            const unsigned char* const start = boundary + offset;
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(start) % 16, offset);
            EXPECT_EQ(camerapack::crc32_extend(0, start, length), crc_of(start, length));
        }
    }
    // Going on from a checksum, split anywhere, as a LUT streamed through a buffer is.
    const std::vector<unsigned char> run(bytes.begin(), bytes.begin() + 5000);
    for (const std::size_t split : {0u, 1u, 16u, 17u, 4096u, 4999u, 5000u}) {
        SCOPED_TRACE(testing::Message() << "split at " << split);
        const std::uint32_t head = camerapack::crc32_extend(0, run.data(), split);
        EXPECT_EQ(camerapack::crc32_extend(head, run.data() + split, run.size() - split), crc_of(run));
    }
}

}  // namespace
