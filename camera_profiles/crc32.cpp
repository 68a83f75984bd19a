#include "camera_profiles/crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace camerapack {

namespace {

// A linear map over GF(2) on 32-bit CRC registers: column i is the image of bit i.
using gf2_matrix = std::array<std::uint32_t, 32>;

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

std::uint32_t apply(const gf2_matrix& matrix, std::uint32_t vector) {
    std::uint32_t image = 0;
    for (int bit = 0; vector != 0; ++bit, vector >>= 1) {
        if (vector & 1u) image ^= matrix[bit];
    }
    return image;
}

// The map applied twice.
gf2_matrix squared(const gf2_matrix& matrix) {
    gf2_matrix result{};
    for (int bit = 0; bit < 32; ++bit) result[bit] = apply(matrix, matrix[bit]);
    return result;
}

// What feeding one zero bit does to a reflected CRC register: shift right, folding the
// polynomial in when the bit shifted out was set.
gf2_matrix one_zero_bit() {
    gf2_matrix matrix{};
    matrix[0] = kReflectedPolynomial;
    for (int bit = 1; bit < 32; ++bit) matrix[bit] = 1u << (bit - 1);
    return matrix;
}

// Table k maps a byte to the register change it makes when k more bytes follow it: table 0 is
// the classic byte-at-a-time table, and each next one is the one before advanced a byte.
using byte_tables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr byte_tables make_byte_tables() {
    byte_tables tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
        tables[0][byte] = value;
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::size_t byte = 0; byte < 256; ++byte)
            tables[k][byte] = (tables[k - 1][byte] >> 8) ^ tables[0][tables[k - 1][byte] & 0xFFu];
    return tables;
}

constexpr byte_tables kByteTables = make_byte_tables();

std::uint64_t little_endian_word(const unsigned char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

std::uint32_t reflected(std::uint32_t value) {
    std::uint32_t result = 0;
    for (int bit = 0; bit < 32; ++bit, value >>= 1) result = (result << 1) | (value & 1u);
    return result;
}

}  // namespace

std::uint32_t crc32_extend(std::uint32_t checksum, const void* bytes, std::size_t length) {
    const auto& t = kByteTables;
    const auto* at = static_cast<const unsigned char*>(bytes);
    std::uint32_t crc = ~checksum;
    for (; length >= 16; at += 16, length -= 16) {
        // The register folds into the first four bytes; each of the sixteen bytes then goes
        // through the table of how many bytes follow it.
        const std::uint64_t low = little_endian_word(at) ^ crc;
        const std::uint64_t high = little_endian_word(at + 8);
        std::uint32_t next = 0;
        for (int k = 0; k < 8; ++k) {
            next ^= t[15 - k][(low >> (8 * k)) & 0xFFu];
            next ^= t[7 - k][(high >> (8 * k)) & 0xFFu];
        }
        crc = next;
    }
    for (; length > 0; ++at, --length) crc = (crc >> 8) ^ t[0][(crc ^ *at) & 0xFFu];
    return ~crc;
}

boost::crc_32_type crc32_continuing(std::uint32_t checksum) {
    // Boost keeps its interim remainder unreflected; the checksum is that remainder reflected
    // and xored with all ones, so undo both.
    return boost::crc_32_type(reflected(checksum ^ 0xFFFFFFFFu));
}

std::uint32_t crc32_concat(std::uint32_t first, std::uint32_t second, std::uint64_t second_length) {
    // CRC(A B) = CRC(A) advanced over len(B) zero bytes, xor CRC(B): the start and final xors
    // cancel out. Advancing over n bytes applies the one-byte map n times, done by squaring
    // the map for each bit of n.
    gf2_matrix step = squared(squared(squared(one_zero_bit())));  // one zero byte
    for (std::uint64_t bytes = second_length; bytes != 0; bytes >>= 1) {
        if (bytes & 1u) first = apply(step, first);
        if (bytes > 1) step = squared(step);
    }
    return first ^ second;
}

}  // namespace camerapack
