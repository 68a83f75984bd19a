#pragma once
// Tetrahedral lookup in a cube held as a 3D RGBA float texture: red on x, green on y, blue on z,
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
        // Tetrahedral interpolation: the cell is split into six tetrahedra along its grey
        // diagonal, and each lookup blends the four corners of the one that holds the input.
        const float* p000 = texels + ib * sliceStride + ig * rowStride + uint64_t(ir) * 4;
        const float* p111 = p000 + sliceStride + rowStride + 4;
        const uint64_t dr = 4, dg = rowStride, db = sliceStride;
        uint64_t first, second;
        float w0, w1, w2, w3;  // weights of p000, first corner, second corner, p111
        if (fr >= fg) {
            if (fg >= fb) {  // r >= g >= b
                first = dr, second = dr + dg, w0 = 1 - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb;
            } else if (fr >= fb) {  // r >= b > g
                first = dr, second = dr + db, w0 = 1 - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg;
            } else {  // b > r >= g
                first = db, second = dr + db, w0 = 1 - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg;
            }
        } else {
            if (fb >= fg) {  // b >= g > r
                first = db, second = dg + db, w0 = 1 - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr;
            } else if (fb >= fr) {  // g > b >= r
                first = dg, second = dg + db, w0 = 1 - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr;
            } else {  // g > r > b
                first = dg, second = dr + dg, w0 = 1 - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb;
            }
        }
        const float* p1 = p000 + first;
        const float* p2 = p000 + second;
        for (int c = 0; c < 3; ++c) out[c] = w0 * p000[c] + w1 * p1[c] + w2 * p2[c] + w3 * p111[c];
    }
};

}  // namespace hvk
