/*
 * The error of a camera match made from two packs is measured against the exact conversion
 * computed in double precision. For a pair of profiles, measure_pair builds two cubes: the match,
 * which is one pack's forward LUT sent through the other's reverse LUT, and the floor, which holds
 * the exact conversion at the lattice points. Both are read with the render's sampler at the same
 * codes, so the gap between their figures is what the packs add to plain interpolation error.
 * Three sets of codes are tried: plausible scene colours, saturated colours and greys.
 */
#include "tools/sample_data/match_accuracy.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "colour_science/enumerations.h"
#include "kernels/lut_sampling.h"

namespace sampledata {

namespace {

constexpr std::size_t kSize = 64;
constexpr colorscience::gamut::type kAces2065 = 13;  // ACES AP0
constexpr colorscience::gamut::type kRec2020 = 15;

// The render's LUT sampler over a cube of RGBA floats, red index fastest.
hvk::CubeLut render_sampler(const float* rgba, std::uint32_t size) {
    hv_texture_binding texture{};
    // The binding takes a pointer that is not const, hence the cast. No floats are copied here, so
    // the cube must outlive the sampler.
    texture.data = reinterpret_cast<unsigned char*>(const_cast<float*>(rgba));
    texture.pixel_format = HV_PIXEL_FORMAT_RGBA32_FLOAT;
    texture.dimensions = 3;
    texture.width = texture.height = texture.depth = size;
    texture.bytes_per_texel = 4 * sizeof(float);
    // The strides build on each other: at size 64 a texel has 16 bytes, a row 1024 and an image
    // 65536.
    texture.bytes_per_row = std::uint64_t(size) * texture.bytes_per_texel;
    texture.bytes_per_image = std::uint64_t(size) * texture.bytes_per_row;
    return hvk::CubeLut(texture);
}

template <typename F>
RgbCube lattice_cube(F f) {
    // The fill sets alpha to 1, and the loop writes only the three colour channels.
    RgbCube cube(4 * kSize * kSize * kSize, 1.0f);
    const double last = double(kSize - 1);
    float* out = cube.data();
    for (std::size_t b = 0; b < kSize; ++b)
        for (std::size_t g = 0; g < kSize; ++g)
            for (std::size_t r = 0; r < kSize; ++r, out += 4) {
                const rgb v = f(rgb{r / last, g / last, b / last});
                out[0] = float(v.x);
                out[1] = float(v.y);
                out[2] = float(v.z);
            }
    return cube;
}

// A NaN channel fails its comparisons and so counts as outside.
bool inside_code_range(const rgb& c) { return c.x >= 0 && c.x <= 1 && c.y >= 0 && c.y <= 1 && c.z >= 0 && c.z <= 1; }

}  // namespace

rgb cube_lookup(const RgbCube& cube, std::size_t size, const rgb& code) {
    float out[3];
    render_sampler(cube.data(), std::uint32_t(size)).sample(float(code.x), float(code.y), float(code.z), out);
    return {out[0], out[1], out[2]};
}

RgbCube compose_camera_match(const camerapack::pack& source, const camerapack::pack& target) {
    const camerapack::lut& forward = source.forward_lut();
    const camerapack::lut& reverse = target.reverse_lut();
    const hvk::CubeLut sampler = render_sampler(reverse.data.data(), kSize);
    RgbCube cube(4 * kSize * kSize * kSize, 1.0f);
    // Each forward entry is an interchange colour, used directly as the position to sample in the
    // reverse cube. The result keeps the source's lattice: entry i is the target code for source
    // lattice point i. Both LUTs must have 64 points per axis and four floats per entry, since the
    // sizes are taken from kSize.
    for (std::size_t i = 0; i < kSize * kSize * kSize; ++i) {
        const float* u = &forward.data[4 * i];
        sampler.sample(u[0], u[1], u[2], &cube[4 * i]);
    }
    return cube;
}

Conversion::Conversion(const SampleProfile& source, const SampleProfile& target)
    : source_(source.gamma, source.gamut),
      target_(target.gamma, target.gamut),
      matrix_(gamut_conversion(source.gamut, target.gamut)) {}

rgb Conversion::operator()(const rgb& code) const { return target_.encode(apply(matrix_, source_.decode(code))); }

// Used to judge whether a colour fits the target's code range. operator() would hide a channel
// below black, because encode raises it to black first.
rgb Conversion::unclamped(const rgb& code) const {
    return target_.encode_as_it_stands(apply(matrix_, source_.decode(code)));
}

// Exact at every lattice point, so any error read from this cube between the points comes from
// interpolation and float rounding alone.
RgbCube floor_cube(const Conversion& conversion) { return lattice_cube(conversion); }

// Returns at most `count` codes, as colours that do not fit both cameras are dropped. With the
// same seed and library the codes repeat.
std::vector<rgb> plausible_codes(const Conversion& conversion, int count, std::uint32_t seed) {
    // Rec.2020 primaries' y chromaticities and luminances.
    const double ys[3] = {0.292, 0.797, 0.046};
    const double luminance[3] = {0.2627, 0.6780, 0.0593};
    const math::matrix4<double> to_source = gamut_conversion(kRec2020, conversion.source().space());
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<rgb> codes;
    for (int n = 0; n < count; ++n) {
        // A point uniform over the chromaticity triangle, as barycentric weights a.
        double s = unit(random), t = unit(random);
        // Points in the far half of the unit square are mirrored into the triangle, for instance
        // (0.8, 0.7) to (0.2, 0.3), which keeps the spread even.
        if (s + t > 1) s = 1 - s, t = 1 - t;
        const double a[3] = {1 - s - t, s, t};
        // Weights a_i * y_i of the unit-luminance primaries give that chromaticity.
        double light[3];
        double y = 0;
        for (int i = 0; i < 3; ++i) {
            light[i] = a[i] * ys[i] / luminance[i];
            y += light[i] * luminance[i];
        }
        // Dividing by y brings the colour to luminance 1 first. The level is then spread evenly in
        // stops around 0.18, from 0.18 / 64 = 0.0028 up to 0.18 * 8 = 1.44.
        const double level = 0.18 * std::exp2(-6.0 + 9.0 * unit(random)) / y;
        const rgb scene{light[0] * level, light[1] * level, light[2] * level};
        const rgb code = conversion.source().encode(apply(to_source, scene));
        if (inside_code_range(code) && inside_code_range(conversion.unclamped(code))) codes.push_back(code);
    }
    return codes;
}

std::vector<rgb> saturated_codes(const Conversion& conversion, int count, std::uint32_t seed) {
    const math::matrix4<double> to_aces = gamut_conversion(conversion.source().space(), kAces2065);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<rgb> codes;
    for (int n = 0; n < count; ++n) {
        // Codes are drawn evenly from the whole code cube, which reaches far more saturated
        // colours than the scene colours above.
        const rgb code{unit(random), unit(random), unit(random)};
        const rgb aces = apply(to_aces, conversion.source().decode(code));
        // A negative channel in ACES 2065-1 marks a colour outside the range that the interchange
        // space is meant to pass.
        if (aces.x < 0 || aces.y < 0 || aces.z < 0) continue;
        if (inside_code_range(conversion.unclamped(code))) codes.push_back(code);
    }
    return codes;
}

std::vector<rgb> grey_codes() {
    std::vector<rgb> codes;
    // The 1024 greys of a 10-bit code scale, both ends included.
    for (int k = 0; k <= 1023; ++k) codes.push_back({k / 1023.0, k / 1023.0, k / 1023.0});
    return codes;
}

double code_difference(const rgb& a, const rgb& b) {
    // The worst channel decides, in 10-bit code steps: 0.500 against 0.502 is about 2.05.
    return 1023.0 * std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

// The errors are taken by value, so sorting leaves the caller's list in its order. An empty list
// returns with a count of 0 and the other figures at their defaults.
ErrorFigures figures(std::vector<double> errors) {
    ErrorFigures f;
    f.count = errors.size();
    if (errors.empty()) return f;
    std::sort(errors.begin(), errors.end());
    const auto at = [&](double q) {
        // Takes the nearest entry without interpolating. With 101 errors the median is index 50
        // and the 99th percentile index 99; with 10 the median is index 5, the upper of the middle
        // two.
        return errors[std::min(errors.size() - 1, std::size_t(q * (errors.size() - 1) + 0.5))];
    };
    f.median = at(0.5);
    f.p99 = at(0.99);
    f.max = errors.back();
    return f;
}

PairAccuracy measure_pair(const SampleProfile& source, const SampleProfile& target, const camerapack::pack& source_pack,
                          const camerapack::pack& target_pack, int count, std::uint32_t seed) {
    const Conversion conversion(source, target);
    const RgbCube match = compose_camera_match(source_pack, target_pack);
    const RgbCube floor = floor_cube(conversion);
    PairAccuracy result;
    result.source = source.id;
    result.target = target.id;

    std::vector<double> match_errors, floor_errors;
    for (const rgb& code : plausible_codes(conversion, count, seed)) {
        const rgb exact = conversion(code);
        match_errors.push_back(code_difference(cube_lookup(match, kSize, code), exact));
        floor_errors.push_back(code_difference(cube_lookup(floor, kSize, code), exact));
    }
    result.plausible_match = figures(match_errors);
    result.plausible_floor = figures(floor_errors);

    match_errors.clear();
    floor_errors.clear();
    // A different seed keeps these codes from repeating the random sequence of the plausible ones.
    for (const rgb& code : saturated_codes(conversion, count, seed + 1)) {
        const rgb exact = conversion(code);
        const double floor_error = code_difference(cube_lookup(floor, kSize, code), exact);
        // Where even the exact cube misses by more than one code step, the lattice is the limit
        // and the packs are not. Such a colour is left out of both lists, so the two sets of
        // figures cover the same codes.
        if (floor_error > 1.0) continue;
        match_errors.push_back(code_difference(cube_lookup(match, kSize, code), exact));
        floor_errors.push_back(floor_error);
    }
    result.saturated_match = figures(match_errors);
    result.saturated_floor = figures(floor_errors);

    for (const rgb& code : grey_codes()) {
        const rgb exact = conversion(code);
        // Greys that the target cannot encode are skipped, since clamping would bend the exact
        // value there.
        if (!inside_code_range(conversion.unclamped(code))) continue;
        result.grey_match = std::max(result.grey_match, code_difference(cube_lookup(match, kSize, code), exact));
        result.grey_floor = std::max(result.grey_floor, code_difference(cube_lookup(floor, kSize, code), exact));
    }
    return result;
}

}  // namespace sampledata
