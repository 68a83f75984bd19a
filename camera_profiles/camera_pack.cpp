/*
 * Computes the CRC-32 of a camera pack over its fields in one fixed order. Small helpers each feed
 * one kind of value into a running CRC, while a LUT is first reduced to its own CRC and length,
 * which are then spliced in without reading its data again. Changing the order, a field's width or
 * what a digest covers changes the resulting checksums.
 */
#include "camera_profiles/camera_pack.h"

#include <boost/crc.hpp>

#include "camera_profiles/crc32.h"

namespace camerapack {

namespace {

// Text of any length, through the faster CRC that the LUTs use.
void add_text(boost::crc_32_type& crc, const std::string& text) {
    if (!text.empty()) crc = crc32_continuing(crc32_extend(crc.checksum(), text.data(), text.size()));
}

void add_int(boost::crc_32_type& crc, std::int32_t value) { crc.process_bytes(&value, sizeof value); }

void add_matrix(boost::crc_32_type& crc, const math::matrix4<float>& matrix) {
    crc.process_bytes(matrix.m, sizeof matrix.m);
}

// Splices a LUT's own CRC into the running one, as if its bytes had been fed here.
void add_lut(boost::crc_32_type& crc, const lut_digest& table) {
    crc = crc32_continuing(crc32_concat(crc.checksum(), table.crc, table.length));
}

void add_points(boost::crc_32_type& crc, const math::linear_spline<float>& curve) {
    for (const auto& point : curve.points()) {
        crc.process_bytes(&point.x, sizeof point.x);
        crc.process_bytes(&point.y, sizeof point.y);
    }
}

}  // namespace

lut_digest digest(const lut& table) {
    std::uint32_t crc = crc32_extend(0, &table.n, sizeof table.n);
    crc = crc32_extend(crc, &table.size, sizeof table.size);
    crc = crc32_extend(crc, table.data.data(), table.data.size() * sizeof(float));
    // The length must count exactly the bytes fed above, since joining two CRCs depends on the
    // length of the second part.
    return {crc, sizeof table.n + sizeof table.size + table.data.size() * sizeof(float)};
}

pack::pack(const unsigned& version) : version_(version) {}

std::uint32_t pack::checksum() const { return checksum(digest(forward_lut_), digest(reverse_lut_)); }

std::uint32_t pack::checksum(const lut_digest& forward, const lut_digest& reverse) const {
    static_assert(sizeof(math::matrix4<float>::m) == 64);
    boost::crc_32_type crc;
    add_text(crc, model_);
    add_text(crc, manufacturer_);
    add_text(crc, profile_);
    add_int(crc, gamma_);
    add_int(crc, gamut_);
    add_int(crc, data_range_);
    add_matrix(crc, rgb_to_xyz_matrix_);
    add_matrix(crc, xyz_to_rgb_matrix_);
    add_int(crc, target_gamma_);
    add_int(crc, target_gamut_);
    add_matrix(crc, target_rgb_to_xyz_matrix_);
    add_matrix(crc, target_xyz_to_rgb_matrix_);
    add_lut(crc, forward);
    add_lut(crc, reverse);
    // Curve points enter the checksum only when gamma_ is 0; with another value the two curves do
    // not affect the result.
    if (gamma_ == 0) {
        add_points(crc, cv_to_lin_);
        add_points(crc, lin_to_cv_);
    }
    // Below this version the codec fields are left out, so their values cannot alter the checksum
    // of such a pack.
    if (version_ >= kCodecColourVersion) {
        add_int(crc, codec_colorspace_);
        add_int(crc, codec_data_range_);
    }
    if (version_ >= kCodecTransferVersion) add_int(crc, codec_transfer_function_);
    return crc.checksum();
}

}  // namespace camerapack
