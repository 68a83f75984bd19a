#pragma once
// Kernels whose new value of a colour component depends on that component alone (levels,
// lift-gamma-gain, the camera and tool curves) and whose formula is costly. A half-float texture
// holds at most 65536 distinct component values, so on a large half-float texture worked in
// place the kernel's own `apply` is run once over every half value at preparation (each value as
// a grey pixel, so each channel gets its own table and channels may have different curves), and
// the pixels then look their results up: bit for bit what running `apply` on each pixel would
// write, at a fraction of the work. Smaller dispatches (the render's tiles) and other formats
// run `apply` on every pixel.

#include <cstdint>
#include <cstring>
#include <vector>

#include "kernels/kernel_support.h"

namespace hvk {

// Textures of at least this many pixels take the tables: building one costs about as much as
// running the formula over 22 000 pixels on one thread (three tables: 65 536 pixels).
inline constexpr uint64_t kHalfDomainPixels = uint64_t(1) << 20;

// How many distinct bit patterns a half float has.
inline constexpr uint32_t kHalfValues = 65536;

// A half-float texture large enough for tables of every half value to pay.
inline bool large_half_texture(const hv_texture_binding& t) {
    return t.pixel_format == HV_PIXEL_FORMAT_RGBA16_FLOAT && uint64_t(t.width) * t.height * t.depth >= kHalfDomainPixels;
}

// Every half value as a float, in the order of its bits, converted by the same function as every
// run of half-float texels.
inline std::vector<float> every_half_value() {
    std::vector<uint16_t> bits(kHalfValues);
    for (uint32_t v = 0; v < kHalfValues; ++v) bits[v] = uint16_t(v);
    std::vector<float> values(kHalfValues);
    halves_to_floats(reinterpret_cast<const _Float16*>(bits.data()), values.data(), kHalfValues);
    return values;
}

template <class Derived>
struct HalfDomainKernel : PointwiseKernel<Derived> {
    using PointwiseKernel<Derived>::PointwiseKernel;

    // Result bits by input bits: one table for every channel, or red's, green's and blue's one
    // after the other when the channels have curves of their own. Empty when the dispatch does
    // not use the tables. Called by the derived constructor once its parameters are set.
    void prepare_half_domain(const hv_dispatch& d, bool channelsDiffer = false) {
        const hv_texture_binding& in = d.textures[0];
        const hv_texture_binding& out = d.textures[1];
        const bool inPlace = in.data == out.data && in.pixel_format == out.pixel_format &&
                             in.bytes_per_row == out.bytes_per_row && in.bytes_per_image == out.bytes_per_image;
        if (!inPlace || !large_half_texture(in)) return;
        // Every half value once through the kernel's own formula (three values to a pixel, or
        // each as a grey pixel for channels of their own), converted both ways by the same
        // functions as every run of half-float texels.
        std::vector<float> values = every_half_value();
        const uint32_t tables = channelsDiffer ? 3 : 1;
        const uint32_t pixelCount = channelsDiffer ? kHalfValues : (kHalfValues + 2) / 3;
        // Where value v of channel c's table goes in the pixels.
        const auto at = [&](uint32_t v, uint32_t c) { return channelsDiffer ? 4 * v + c : 4 * (v / 3) + v % 3; };
        std::vector<float> pixels(4 * size_t(pixelCount), 0.0f);
        for (uint32_t c = 0; c < tables; ++c)
            for (uint32_t v = 0; v < kHalfValues; ++v) pixels[at(v, c)] = values[v];
        static_cast<const Derived&>(*this).apply(pixels.data(), pixelCount);
        halves.resize(size_t(tables) * kHalfValues);
        for (uint32_t c = 0; c < tables; ++c) {
            for (uint32_t v = 0; v < kHalfValues; ++v) values[v] = pixels[at(v, c)];
            floats_to_halves(values.data(), reinterpret_cast<_Float16*>(halves.data() + size_t(c) * kHalfValues),
                             kHalfValues);
        }
    }

    void run(const hv_dispatch& d, const hv_group_range& r) const {
        if (halves.empty()) return PointwiseKernel<Derived>::run(d, r);
        const hv_texture_binding& t = d.textures[1];
        const PixelBox box = pixel_box(d, r, t.width, t.height, t.depth);
        if (box.empty()) return;
        const uint16_t* red = halves.data();
        const bool ownTables = halves.size() > kHalfValues;
        const uint16_t* green = ownTables ? red + kHalfValues : red;
        const uint16_t* blue = ownTables ? green + kHalfValues : red;
        for (uint32_t z = box.z0; z < box.z1; ++z)
            for (uint32_t y = box.y0; y < box.y1; ++y) {
                auto* p = reinterpret_cast<uint16_t*>(texel_address(t, box.x0, y, z));
                for (uint32_t i = 0; i < box.x1 - box.x0; ++i, p += 4) {  // alpha left alone
                    p[0] = red[p[0]];
                    p[1] = green[p[1]];
                    p[2] = blue[p[2]];
                }
            }
    }

    std::vector<uint16_t> halves;
};

}  // namespace hvk
