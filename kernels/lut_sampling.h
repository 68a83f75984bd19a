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
        // The tetrahedron follows the order of the three fractions: from p000 along the axis of
        // the largest, then the middle one, to p111. Chosen with selects, not branches, since a
        // frame's colours come in no order.
        const float hi = std::max(fr, std::max(fg, fb)), lo = std::min(fr, std::min(fg, fb));
        const float mid = std::max(std::min(fr, fg), std::min(std::max(fr, fg), fb));
        const uint64_t axisHi = (fr >= fg && fr >= fb) ? dr : (fg >= fb ? dg : db);
        const uint64_t axisLo = (fb <= fg && fb <= fr) ? db : (fg <= fr ? dg : dr);
        const uint64_t first = axisHi, second = dr + dg + db - axisLo;
        const float w0 = 1.0f - hi, w1 = hi - mid, w2 = mid - lo, w3 = lo;
        const float* p1 = p000 + first;
        const float* p2 = p000 + second;
        for (int c = 0; c < 3; ++c) out[c] = w0 * p000[c] + w1 * p1[c] + w2 * p2[c] + w3 * p111[c];
    }
};

}  // namespace hvk
