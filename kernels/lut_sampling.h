#pragma once
// Trilinear lookup in a cube held as a 3D RGBA float texture: red on x, green on y, blue on z,
// lattice point i of an axis at input value i / (size - 1). Inputs outside [0, 1] take the
// cube's edge (a cube holds no values beyond it). Shared by the frame's LUT kernel and the
// kernel that composes camera-match cubes, so both sample the same way.

#include <algorithm>
#include <cstdint>

#include "kernels/kernel_support.h"

namespace hvk {

struct CubeLut {
    const float* texels = nullptr;  // RGBA, red index fastest
    uint32_t size = 0;
    uint64_t rowStride = 0;    // floats per row
    uint64_t sliceStride = 0;  // floats per slice

    // Refuses anything but a cubic 3D RGBA float texture of at least 2 points.
    explicit CubeLut(const hv_texture_binding& t) {
        if (!t.data) throw Refusal("no 3D LUT texture bound");
        if (t.dimensions != 3 || t.pixel_format != HV_PIXEL_FORMAT_RGBA32_FLOAT || t.width != t.height ||
            t.width != t.depth || t.width < 2)
            throw Refusal("the LUT texture is not a cube of RGBA floats");
        texels = reinterpret_cast<const float*>(t.data);
        size = t.width;
        rowStride = t.bytes_per_row / 4;
        sliceStride = t.bytes_per_image / 4;
    }

    // Looks (r, g, b) up and writes the result's red, green and blue to out.
    void sample(float r, float g, float b, float* out) const {
        const float top = float(size - 1);
        const auto axis = [top](float v, uint32_t& i, float& f) {
            float x = v * top;
            x = x > 0.0f ? x : 0.0f;  // NaN goes to 0 too
            x = x < top ? x : top;
            uint32_t k = static_cast<uint32_t>(x);
            if (k >= uint32_t(top)) k = uint32_t(top) - 1;
            i = k;
            f = x - float(k);
        };
        uint32_t ir, ig, ib;
        float fr, fg, fb;
        axis(r, ir, fr);
        axis(g, ig, fg);
        axis(b, ib, fb);
        const float* p000 = texels + ib * sliceStride + ig * rowStride + uint64_t(ir) * 4;
        const float* p100 = p000 + 4;
        const float* p010 = p000 + rowStride;
        const float* p110 = p010 + 4;
        const float* p001 = p000 + sliceStride;
        const float* p101 = p001 + 4;
        const float* p011 = p001 + rowStride;
        const float* p111 = p011 + 4;
        for (int c = 0; c < 3; ++c) {
            const float c00 = p000[c] + (p100[c] - p000[c]) * fr;
            const float c10 = p010[c] + (p110[c] - p010[c]) * fr;
            const float c01 = p001[c] + (p101[c] - p001[c]) * fr;
            const float c11 = p011[c] + (p111[c] - p011[c]) * fr;
            const float c0 = c00 + (c10 - c00) * fg;
            const float c1 = c01 + (c11 - c01) * fg;
            out[c] = c0 + (c1 - c0) * fb;
        }
    }
};

}  // namespace hvk
