#include "tools/sample_data/sample_pack.h"

#include <cmath>
#include <vector>

#include "colour_science/colour_tables.h"
#include "tools/sample_data/colour_conversions.h"

namespace sampledata {

namespace {

// Fills a 64-point RGBA cube, red fastest, with f(lattice point).
template <typename F>
camerapack::lut cube(F f) {
    camerapack::lut table{4, kSampleLutSize, {}};
    const std::size_t n = kSampleLutSize;
    table.data.resize(4 * n * n * n);
    float* out = table.data.data();
    const double last = static_cast<double>(n - 1);
    for (std::size_t b = 0; b < n; ++b)
        for (std::size_t g = 0; g < n; ++g)
            for (std::size_t r = 0; r < n; ++r) {
                const rgb v = f(rgb{r / last, g / last, b / last});
                *out++ = static_cast<float>(v.x);
                *out++ = static_cast<float>(v.y);
                *out++ = static_cast<float>(v.z);
                *out++ = 1.0f;
            }
    return table;
}

}  // namespace

camerapack::pack make_sample_pack(const SampleProfile& profile) {
    const CameraColour camera(profile.gamma, profile.gamut);
    camerapack::pack pack(kSamplePackVersion);
    pack.set_manufacturer(profile.manufacturer);
    pack.set_model(profile.model);
    pack.set_profile(profile.name);
    pack.set_gamma(profile.gamma);
    pack.set_gamut(profile.gamut);
    pack.set_data_range(colorscience::data_range::full);
    pack.set_clipping({0.0f, 1.0f});
    pack.set_rgb_to_xyz_matrix(*colorscience::rgb_to_xyz_matrices().find(profile.gamut));
    pack.set_xyz_to_rgb_matrix(*colorscience::xyz_to_rgb_matrices().find(profile.gamut));
    pack.set_target_gamma(kInterchangeCurve);
    pack.set_target_gamut(kInterchangeGamut);
    pack.set_target_rgb_to_xyz_matrix(*colorscience::rgb_to_xyz_matrices().find(kInterchangeGamut));
    pack.set_target_xyz_to_rgb_matrix(*colorscience::xyz_to_rgb_matrices().find(kInterchangeGamut));
    pack.set_codec_colorspace(colorscience::gamut::rec709);
    pack.set_codec_transfer_function(17);  // Rec.709
    pack.set_codec_data_range(colorscience::data_range::full);

    std::vector<math::vector2<float>> forward;
    std::vector<math::vector2<float>> inverse;
    for (int k = 0; k < kCurvePoints; ++k) {
        const float code = static_cast<float>(k) / static_cast<float>(kCurvePoints - 1);
        const float linear = static_cast<float>(camera.decode({code, code, code}).x);
        forward.push_back({code, linear});
        inverse.push_back({linear, code});
    }
    math::linear_spline<float> cv_to_lin;
    cv_to_lin.set_range(forward.front().x, forward.back().x);
    cv_to_lin.set_points(forward);
    cv_to_lin.set_normalized_input(false);
    math::linear_spline<float> lin_to_cv;
    lin_to_cv.set_range(inverse.front().x, inverse.back().x);
    lin_to_cv.set_points(inverse);
    lin_to_cv.set_normalized_input(false);
    pack.set_cv_to_lin(cv_to_lin);
    pack.set_lin_to_cv(lin_to_cv);

    pack.set_forward_lut(cube([&](const rgb& code) { return camera.to_interchange(code); }));
    pack.set_reverse_lut(cube([&](const rgb& interchange) { return camera.from_interchange(interchange); }));
    return pack;
}

}  // namespace sampledata
