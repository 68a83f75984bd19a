// k21 ResizeForHistogram: the working texture (texture 0) resampled to `width` x `rows` by
// taking the source pixel under each output texel's centre, written as 8-bit RGBA (each
// channel clamped to [0, 1] and rounded) into buffer 0; buffer 1 holds HistogramParams
// {width, row pitch in texels, rows}.
//
// The dispatch covers the source texture, like every other step of the chain: each output texel
// is written by the range holding the source pixel it samples, so a range reads only its own
// pixels and writes only the texels that sample them.

#include "kernels/kernel_support.h"

namespace {

using namespace hvk;

// The source coordinate (along a side of `source` texels) sampled by output coordinate `i` of
// `outputs`: the one under the output texel's centre.
inline uint32_t sample_of(uint32_t i, uint32_t outputs, uint32_t source) {
    return std::min<uint32_t>(source - 1, uint32_t((uint64_t(i) * 2 + 1) * source / (2 * uint64_t(outputs))));
}

// The first output coordinate in [0, outputs) whose sample is at least `at` (outputs when none);
// samples never decrease along an axis.
inline uint32_t first_sampling(uint32_t at, uint32_t outputs, uint32_t source) {
    uint32_t lo = 0, hi = outputs;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (sample_of(mid, outputs, source) < at)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

struct ResizeForHistogramKernel {
    HistogramParams params;
    explicit ResizeForHistogramKernel(const hv_dispatch& d) : params(block<HistogramParams>(d, 1)) {
        image(d, 0);
        if (params.pitch < params.width) throw Refusal("row pitch is smaller than the width");
        const uint64_t texels = params.rows == 0 ? 0 : uint64_t(params.rows - 1) * params.pitch + params.width;
        buffer(d, 0, texels * 4);
    }
    void run(const hv_dispatch& d, const hv_group_range& r) const {
        const hv_texture_binding& in = d.textures[0];
        const PixelBox box = pixel_box(d, r, in.width, in.height, 1);
        if (box.empty() || params.width == 0 || params.rows == 0) return;
        const uint32_t row0 = first_sampling(box.y0, params.rows, in.height);
        const uint32_t row1 = first_sampling(box.y1, params.rows, in.height);
        const uint32_t column0 = first_sampling(box.x0, params.width, in.width);
        const uint32_t column1 = first_sampling(box.x1, params.width, in.width);
        unsigned char* out = d.buffers[0].data;
        float texel[4];
        for (uint32_t y = row0; y < row1; ++y) {
            const uint32_t sy = sample_of(y, params.rows, in.height);
            for (uint32_t x = column0; x < column1; ++x) {
                const uint32_t sx = sample_of(x, params.width, in.width);
                load_texels(in, texel_address(in, sx, sy, 0), texel, 1);
                unsigned char* o = out + 4 * (uint64_t(y) * params.pitch + x);
                for (int c = 0; c < 4; ++c) o[c] = to_unorm8(texel[c]);
            }
        }
    }
};

}  // namespace

HV_EXPORT_KERNEL(ResizeForHistogram, ResizeForHistogramKernel)
