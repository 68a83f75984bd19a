#pragma once
// Camera pack files for the cache tests: a pack with a colour space, two curves and two 64-point
// LUTs.

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "camera_profiles/camera_pack.h"
#include "maths/matrix4.h"
#include "maths/vector3.h"
#include "tests/support/pack_builders.h"
#include "tools/sample_data/pack_writer.h"

namespace pack_files {

using Lattice = std::function<math::vector3<float>(math::vector3<float>)>;

// The contents of one test pack; a null LUT function writes no LUT.
struct Contents {
    std::int32_t gamut = 12;  // Rec.709
    math::matrix4<float> rgbToXyz = math::matrix4<float>::identity();
    math::matrix4<float> xyzToRgb = math::matrix4<float>::identity();
    std::vector<math::vector2<float>> cvToLin{{0.0f, 0.0f}, {0.5f, 0.18f}, {1.0f, 1.0f}};
    std::vector<math::vector2<float>> linToCv{{0.0f, 0.0f}, {1.0f, 1.0f}};
    Lattice forward = identity;
    Lattice reverse = identity;
    bool corruptChecksum = false;

    static math::vector3<float> identity(math::vector3<float> v) { return v; }
};

// Writes the pack file and returns the pack it loads into.
inline camerapack::pack write(const std::string& path, const Contents& c) {
    camerapack::pack pack(0x88001);
    pack.set_gamma(1);  // a camera log curve: the curves stay outside the checksum
    pack.set_gamut(c.gamut);
    pack.set_data_range(0);
    pack.set_rgb_to_xyz_matrix(c.rgbToXyz);
    pack.set_xyz_to_rgb_matrix(c.xyzToRgb);
    pack.set_cv_to_lin(hvtest::CurveOf(c.cvToLin));
    pack.set_lin_to_cv(hvtest::CurveOf(c.linToCv));
    if (c.forward) pack.set_forward_lut(hvtest::CubeOf(c.forward));
    if (c.reverse) pack.set_reverse_lut(hvtest::CubeOf(c.reverse));
    std::vector<unsigned char> bytes = camerapack::pack_file_bytes(pack, "Maker", "Profile");
    if (c.corruptChecksum) bytes[4] ^= 1;  // the stored checksum's lowest byte
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return pack;
}

}  // namespace pack_files
