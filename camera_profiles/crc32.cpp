#include "camera_profiles/crc32.h"

#include <array>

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

std::uint32_t reflected(std::uint32_t value) {
    std::uint32_t result = 0;
    for (int bit = 0; bit < 32; ++bit, value >>= 1) result = (result << 1) | (value & 1u);
    return result;
}

}  // namespace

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
