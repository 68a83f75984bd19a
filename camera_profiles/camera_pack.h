#pragma once
// One camera profile: its transfer curve (key and two point-table curves), its colour space (key
// and two matrices), the codec's colour description, its code-value range and clipping range, and
// the forward and reverse 3D LUTs of the camera match. Read from a ".pack" file by
// camerapack::loader; immutable once loaded.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "colour_science/enumerations.h"
#include "maths/linear_spline.h"
#include "maths/matrix4.h"
#include "maths/vector2.h"

namespace camerapack {

// One 3D LUT: n floats per entry (4: RGB and a fourth the GPU texture carries as alpha), size
// points per axis, n x size^3 floats with red running fastest, then green, then blue.
struct lut {
    std::uint32_t n = 0;
    std::uint32_t size = 0;
    std::vector<float> data;
};

// What one LUT adds to a pack's checksum: the CRC-32 of its covered bytes (n, size, then its
// floats) and their count. Lets a checksum be found for a LUT streamed past rather than kept.
struct lut_digest {
    std::uint32_t crc = 0;
    std::uint64_t length = 0;
};

lut_digest digest(const lut& table);

class pack {
public:
    explicit pack(const unsigned& version);
    pack(pack&&) = default;
    pack(const pack&) = default;
    pack& operator=(pack&&) = default;
    pack& operator=(const pack&) = default;

    const unsigned& version() const { return version_; }
    const std::string& model() const { return model_; }
    colorscience::gamma::type gamma() const { return gamma_; }
    colorscience::gamut::type gamut() const { return gamut_; }
    colorscience::data_range::type data_range() const { return data_range_; }
    colorscience::gamma::type target_gamma() const { return target_gamma_; }
    colorscience::gamut::type target_gamut() const { return target_gamut_; }
    colorscience::gamut::type codec_colorspace() const { return codec_colorspace_; }
    colorscience::gamma::type codec_transfer_function() const { return codec_transfer_function_; }
    colorscience::data_range::type codec_data_range() const { return codec_data_range_; }
    math::vector2<float> clipping() const { return clipping_; }
    const math::matrix4<float>& rgb_to_xyz_matrix() const { return rgb_to_xyz_matrix_; }
    const math::matrix4<float>& xyz_to_rgb_matrix() const { return xyz_to_rgb_matrix_; }
    const math::matrix4<float>& target_rgb_to_xyz_matrix() const { return target_rgb_to_xyz_matrix_; }
    const math::matrix4<float>& target_xyz_to_rgb_matrix() const { return target_xyz_to_rgb_matrix_; }
    const lut& forward_lut() const { return forward_lut_; }
    const lut& reverse_lut() const { return reverse_lut_; }
    const math::linear_spline<float>& cv_to_lin() const { return cv_to_lin_; }
    const math::linear_spline<float>& lin_to_cv() const { return lin_to_cv_; }

    void set_manufacturer(const std::string& value) { manufacturer_ = value; }
    void set_manufacturer(std::string&& value) { manufacturer_ = std::move(value); }
    void set_model(const std::string& value) { model_ = value; }
    void set_model(std::string&& value) { model_ = std::move(value); }
    void set_profile(const std::string& value) { profile_ = value; }
    void set_profile(std::string&& value) { profile_ = std::move(value); }
    void set_gamma(colorscience::gamma::type value) { gamma_ = value; }
    void set_target_gamma(colorscience::gamma::type value) { target_gamma_ = value; }
    void set_codec_transfer_function(colorscience::gamma::type value) { codec_transfer_function_ = value; }
    void set_gamut(colorscience::gamut::type value) { gamut_ = value; }
    void set_target_gamut(colorscience::gamut::type value) { target_gamut_ = value; }
    void set_codec_colorspace(colorscience::gamut::type value) { codec_colorspace_ = value; }
    void set_data_range(colorscience::data_range::type value) { data_range_ = value; }
    void set_codec_data_range(colorscience::data_range::type value) { codec_data_range_ = value; }
    void set_rgb_to_xyz_matrix(const math::matrix4<float>& value) { rgb_to_xyz_matrix_ = value; }
    void set_xyz_to_rgb_matrix(const math::matrix4<float>& value) { xyz_to_rgb_matrix_ = value; }
    void set_target_rgb_to_xyz_matrix(const math::matrix4<float>& value) { target_rgb_to_xyz_matrix_ = value; }
    void set_target_xyz_to_rgb_matrix(const math::matrix4<float>& value) { target_xyz_to_rgb_matrix_ = value; }
    void set_forward_lut(const lut& value) { forward_lut_ = value; }
    void set_forward_lut(lut&& value) { forward_lut_ = std::move(value); }
    void set_reverse_lut(const lut& value) { reverse_lut_ = value; }
    void set_reverse_lut(lut&& value) { reverse_lut_ = std::move(value); }
    void set_clipping(const math::vector2<float>& value) { clipping_ = value; }
    // The rvalue forms take a curve over whole, without copying its points (a move would).
    void set_cv_to_lin(const math::linear_spline<float>& value) { cv_to_lin_ = value; }
    void set_cv_to_lin(math::linear_spline<float>&& value) { cv_to_lin_.swap(value); }
    void set_lin_to_cv(const math::linear_spline<float>& value) { lin_to_cv_ = value; }
    void set_lin_to_cv(math::linear_spline<float>&& value) { lin_to_cv_.swap(value); }

    // CRC-32 (boost::crc_32_type) over model, manufacturer and profile text, the keys, the
    // matrices, both LUTs, the curves' points when gamma is 0, the codec colour space and range
    // from version 0x80001 and the codec transfer function from 0x88001. Version and clipping are
    // not covered.
    std::uint32_t checksum() const;
    // The same checksum with the given LUT digests in place of this pack's own LUTs.
    std::uint32_t checksum(const lut_digest& forward, const lut_digest& reverse) const;

private:
    unsigned version_;
    std::string model_;
    std::string manufacturer_;
    std::string profile_;
    colorscience::gamma::type gamma_ = 0;
    colorscience::gamut::type gamut_ = 0;
    colorscience::data_range::type data_range_ = 0;
    math::vector2<float> clipping_{0.0f, 1.0f};
    math::matrix4<float> rgb_to_xyz_matrix_{};
    math::matrix4<float> xyz_to_rgb_matrix_{};
    colorscience::gamma::type target_gamma_ = 0;
    colorscience::gamut::type target_gamut_ = 0;
    math::matrix4<float> target_rgb_to_xyz_matrix_{};
    math::matrix4<float> target_xyz_to_rgb_matrix_{};
    lut forward_lut_;
    lut reverse_lut_;
    math::linear_spline<float> cv_to_lin_;
    math::linear_spline<float> lin_to_cv_;
    colorscience::gamut::type codec_colorspace_ = 0;
    colorscience::data_range::type codec_data_range_ = colorscience::data_range::unspecified;
    colorscience::gamma::type codec_transfer_function_ = 0;
};

// Versions from which the checksum covers the codec fields.
inline constexpr unsigned kCodecColourVersion = 0x80001;
inline constexpr unsigned kCodecTransferVersion = 0x88001;

}  // namespace camerapack
