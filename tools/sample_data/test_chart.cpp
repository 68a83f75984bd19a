/*
 * Computes the chart one pixel at a time from formulas and writes it as an EXR in a camera's code
 * values. chart_scene_linear decides the colour from the row band and then the column,
 * encode_chart converts that linear colour to the camera's primaries and curve, and
 * write_chart_exr stores the result. Rows and columns outside the bands and patches fall through
 * to the grey ground.
 */
#include "tools/sample_data/test_chart.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <OpenImageIO/imageio.h>

namespace sampledata {

namespace {

constexpr int kLeft = 40;
constexpr int kRight = 1240;

// Index of the patch at x when the band holds `count` patches, or -1 in the gaps between them.
int patch_at(int x, int count) {
    // The band is half-open, 40 to 1239, which gives 1200 columns to share out.
    if (x < kLeft || x >= kRight) return -1;
    const double width = double(kRight - kLeft) / count;
    const double offset = (x - kLeft) / width;
    const int index = static_cast<int>(offset);
    const double inside = offset - index;
    // Leaves 6% of a patch's width empty at each side. With 15 patches the width is 80, so x = 44
    // (0.05) is a gap, x = 45 (0.0625) starts patch 0 and x = 115 (0.9375) is its last column.
    return inside < 0.06 || inside > 0.94 ? -1 : index;
}

rgb hsv_linear(double hue_degrees, double saturation, double value) {
    // The fmod wraps a hue of 360 back to 0, so sector stays within 0 to 5 for hues that aren't
    // negative.
    const double h = std::fmod(hue_degrees / 60.0, 6.0);
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
    rgb c;
    switch (sector) {
        case 0: c = {value, t, p}; break;
        case 1: c = {q, value, p}; break;
        case 2: c = {p, value, t}; break;
        case 3: c = {p, q, value}; break;
        case 4: c = {t, p, value}; break;
        default: c = {value, p, q}; break;
    }
    // Display-referred values to scene-linear light with a plain 2.2 power.
    return {std::pow(c.x, 2.2), std::pow(c.y, 2.2), std::pow(c.z, 2.2)};
}

rgb grey(double v) { return {v, v, v}; }

}  // namespace

rgb chart_scene_linear(int x, int y) {
    if (y >= 60 && y < 180 && x >= kLeft && x < kRight) {
        // The extra -1 makes the last column reach the top of the ramp: x = 40 gives -8 stops and
        // x = 1239 gives 1199/1199, so exactly +6.
        const double stops = -8.0 + 14.0 * (x - kLeft) / double(kRight - kLeft - 1);
        return grey(kMiddleGrey * std::exp2(stops));
    }
    if (y >= 220 && y < 340) {
        const int step = patch_at(x, 15);
        // Step 0 is 0.18 / 128, about 0.0014, and step 14 is 0.18 * 128 = 23.04. Step 7 equals the
        // ground and so doesn't stand out from it.
        if (step >= 0) return grey(kMiddleGrey * std::exp2(step - 7));
    }
    if (y >= 380 && y < 500) {
        const int patch = patch_at(x, 18);
        // Three neighbours share a hue and differ in saturation: patch 7 has hue 60 * 2 = 120 and
        // saturation 0.3 + 0.3 * 1 = 0.6.
        if (patch >= 0) return hsv_linear(60.0 * (patch / 3), 0.3 + 0.3 * (patch % 3), 0.75);
    }
    if (y >= 540 && y < 660) {
        const int tone = patch_at(x, 8);
        // As tones get lighter they turn yellower and paler: tone 0 has hue 18, saturation 0.55
        // and value 0.3, tone 7 has 32, 0.27 and 0.93.
        if (tone >= 0) return hsv_linear(18.0 + 2.0 * tone, 0.55 - 0.04 * tone, 0.3 + 0.09 * tone);
    }
    return grey(kMiddleGrey);
}

std::vector<float> encode_chart(const SampleProfile& profile) {
    const CameraColour camera(profile.gamma, profile.gamut);
    const math::matrix4<double> to_camera = gamut_conversion(colorscience::gamut::rec709, profile.gamut);
    std::vector<float> pixels;
    pixels.reserve(std::size_t(kChartWidth) * kChartHeight * 3);
    for (int y = 0; y < kChartHeight; ++y)
        for (int x = 0; x < kChartWidth; ++x) {
            // The matrix must be applied before the curve, as primaries can only be converted by a
            // matrix in linear light.
            const rgb code = camera.encode(apply(to_camera, chart_scene_linear(x, y)));
            pixels.push_back(static_cast<float>(code.x));
            pixels.push_back(static_cast<float>(code.y));
            pixels.push_back(static_cast<float>(code.z));
        }
    return pixels;
}

std::string write_chart_exr(const std::string& path, const SampleProfile& profile) {
    const std::vector<float> pixels = encode_chart(profile);
    const std::filesystem::path final_path(path);
    std::string partial_name = final_path.stem().string();
    // Turns "chart.exr" into ".chart.partial.exr" in the same folder, so the rename stays within
    // one file system. The name still ends in .exr because OpenImageIO picks the writer by
    // extension.
    partial_name.insert(0, 1, '.');
    partial_name.append(".partial.exr");
    const std::string partial = (final_path.parent_path() / partial_name).string();
    auto out = OIIO::ImageOutput::create(partial);
    if (!out) return "no EXR writer: " + OIIO::geterror();
    OIIO::ImageSpec spec(kChartWidth, kChartHeight, 3, OIIO::TypeDesc::FLOAT);
    spec.attribute("compression", "zip");
    spec.attribute("ImageDescription", "Huevista test chart, " + profile.name + " code values");
    // A failing close counts as a failed write too, since data may still be written at that point.
    // The || chain stops at the first failure.
    if (!out->open(partial, spec) || !out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) || !out->close()) {
        const std::string error = out->geterror();
        std::remove(partial.c_str());
        return "cannot write " + path + ": " + error;
    }
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, so the partial file
    // can be removed and the reason returned.
    std::filesystem::rename(partial, final_path, ec);
    if (ec) {
        std::remove(partial.c_str());
        return "cannot write " + path + ": " + ec.message();
    }
    return {};
}

}  // namespace sampledata
