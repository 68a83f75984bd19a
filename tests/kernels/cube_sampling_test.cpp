// The cube sampler shared by the frame's and the composition's LUT kernels: its fast lookup of
// a run of pixels against its one-pixel lookup.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "kernels/lut_sampling.h"

namespace {

// Colours that probe every branch of a cube lookup: random values over the whole float range
// and near the cube, zeros of both signs, subnormals, lattice points and cell edges, values
// just inside and beyond the ends, ties between channels, NaN and infinities.
std::vector<float> awkwardChannelValues(unsigned size, std::mt19937& random) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> v{0.0f,
                         -0.0f,
                         1.0f,
                         -1.0f,
                         1e-45f,
                         -1e-45f,
                         1e-39f,
                         std::nextafter(1.0f, 0.0f),
                         std::nextafter(1.0f, 2.0f),
                         0.5f,
                         2.0f,
                         1e30f,
                         -1e30f,
                         inf,
                         -inf,
                         std::numeric_limits<float>::quiet_NaN()};
    for (unsigned i = 0; i < size; ++i) {
        const float lattice = float(i) / float(size - 1);
        v.insert(v.end(), {lattice, std::nextafter(lattice, 0.0f), std::nextafter(lattice, 2.0f)});
    }
    std::uniform_real_distribution<float> near(-0.2f, 1.2f);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 200; ++i) v.push_back(near(random));
    for (int i = 0; i < 100; ++i) {
        const uint32_t b = bits(random);
        float f;
        std::memcpy(&f, &b, 4);
        v.push_back(f);
    }
    return v;
}

// The eight-at-a-time lookup must give what the one-pixel lookup gives, bit for bit, for
// cubes of several sizes and with padded rows and slices.
TEST(CubeSampling, RunLookupMatchesSinglePixelLookupBitForBit) {
    std::mt19937 random(7);
    for (const unsigned size : {2u, 3u, 17u, 33u}) {
        for (const unsigned padding : {0u, 3u}) {
            const unsigned rowTexels = size + padding, sliceRows = size + padding;
            std::vector<float> texels(size_t(4) * rowTexels * sliceRows * size);
            std::uniform_real_distribution<float> value(-0.5f, 1.5f);
            for (float& t : texels) t = value(random);
            hv_texture_binding t{};
            t.data = reinterpret_cast<unsigned char*>(texels.data());
            t.pixel_format = HV_PIXEL_FORMAT_RGBA32_FLOAT;
            t.dimensions = 3;
            t.width = t.height = t.depth = size;
            t.bytes_per_texel = 16;
            t.bytes_per_row = uint64_t(16) * rowTexels;
            t.bytes_per_image = t.bytes_per_row * sliceRows;
            const hvk::CubeLut cube(t);

            const std::vector<float> values = awkwardChannelValues(size, random);
            std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
            std::vector<float> pixels;
            for (size_t i = 0; i < values.size(); ++i)  // each value on each channel, with random partners
                for (int c = 0; c < 3; ++c) {
                    float px[4] = {values[pick(random)], values[pick(random)], values[pick(random)],
                                   values[pick(random)]};
                    px[c] = values[i];
                    pixels.insert(pixels.end(), px, px + 4);
                }
            for (int i = 0; i < 64; ++i) {  // ties: two or three channels equal
                const float a = values[pick(random)], b = values[pick(random)];
                pixels.insert(pixels.end(), {a, a, b, 0.25f, a, b, a, 0.5f, b, a, a, -1.0f, a, a, a, 2.0f});
            }
            // An odd count, so a part-filled group of eight is left for the single-pixel path.
            if ((pixels.size() / 4) % 8 == 0) pixels.insert(pixels.end(), {0.3f, 0.6f, 0.9f, 1.0f});

            std::vector<float> fast = pixels, reference = pixels;
            cube.sample_run(fast.data(), uint32_t(fast.size() / 4));
            cube.sample_run_scalar(reference.data(), uint32_t(reference.size() / 4));
            for (size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(std::memcmp(&fast[i], &reference[i], 4), 0)
                    << "size " << size << " padding " << padding << " pixel " << i / 4 << " channel " << i % 4
                    << " input (" << pixels[i / 4 * 4] << ", " << pixels[i / 4 * 4 + 1] << ", " << pixels[i / 4 * 4 + 2]
                    << "): " << fast[i] << " vs " << reference[i];
        }
    }
}

}  // namespace
