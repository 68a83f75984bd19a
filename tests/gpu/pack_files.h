#pragma once
// Camera pack files for the cache tests: a pack with a colour space, two curves and two 64-point
// LUTs.

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "camera_profiles/camera_pack.h"
#include "maths/linear_spline.h"
#include "maths/matrix4.h"
#include "tools/sample_data/pack_writer.h"

namespace pack_files {

// The contents of one test pack; LUT entries come from `forward` and `reverse` (r, g, b in 0..1
// to RGB), a null function writing no LUT.
struct Contents {
    std::int32_t gamut = 12;  // Rec.709
    math::matrix4<float> rgbToXyz = math::matrix4<float>::identity();
    math::matrix4<float> xyzToRgb = math::matrix4<float>::identity();
    std::vector<math::vector2<float>> cvToLin{{0.0f, 0.0f}, {0.5f, 0.18f}, {1.0f, 1.0f}};
    std::vector<math::vector2<float>> linToCv{{0.0f, 0.0f}, {1.0f, 1.0f}};
    std::function<void(float r, float g, float b, float* rgb)> forward = identity;
    std::function<void(float r, float g, float b, float* rgb)> reverse = identity;
    bool corruptChecksum = false;

    static void identity(float r, float g, float b, float* rgb) {
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
    }
};

inline camerapack::lut makeLut(const std::function<void(float, float, float, float*)>& f) {
    camerapack::lut lut;
    lut.n = 4;
    lut.size = 64;
    lut.data.resize(4u * 64 * 64 * 64);
    std::size_t i = 0;
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r, i += 4) {
                f(r / 63.0f, g / 63.0f, b / 63.0f, &lut.data[i]);
                lut.data[i + 3] = 1.0f;
            }
    return lut;
}

inline math::linear_spline<float> makeCurve(const std::vector<math::vector2<float>>& points) {
    math::linear_spline<float> curve;
    curve.set_range(points.front().x, points.back().x);
    curve.set_points(points);
    curve.set_normalized_input(false);
    return curve;
}

// Writes the pack file and returns the pack it loads into.
inline camerapack::pack write(const std::string& path, const Contents& c) {
    camerapack::pack pack(0x88001);
    pack.set_gamma(1);  // a camera log curve: the curves stay outside the checksum
    pack.set_gamut(c.gamut);
    pack.set_data_range(0);
    pack.set_rgb_to_xyz_matrix(c.rgbToXyz);
    pack.set_xyz_to_rgb_matrix(c.xyzToRgb);
    pack.set_cv_to_lin(makeCurve(c.cvToLin));
    pack.set_lin_to_cv(makeCurve(c.linToCv));
    if (c.forward) pack.set_forward_lut(makeLut(c.forward));
    if (c.reverse) pack.set_reverse_lut(makeLut(c.reverse));
    std::vector<unsigned char> bytes = camerapack::pack_file_bytes(pack, "Maker", "Profile");
    if (c.corruptChecksum) bytes[4] ^= 1;  // the stored checksum's lowest byte
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return pack;
}

}  // namespace pack_files
