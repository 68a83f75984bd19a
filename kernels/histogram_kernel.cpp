// k21 ResizeForHistogram: the working texture (texture 0) resampled to `width` x `rows` by
// taking the source pixel under each output texel's centre, written as 8-bit RGBA (each
// channel clamped to [0, 1] and rounded) into buffer 0; buffer 1 holds HistogramParams
// {width, row pitch in texels, rows}.

#include "kernels/kernel_support.h"

namespace {

using namespace hvk;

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
        const PixelBox box = pixel_box(d, r, params.width, params.rows, 1);
        if (box.empty()) return;
        unsigned char* out = d.buffers[0].data;
        float texel[4];
        for (uint32_t y = box.y0; y < box.y1; ++y) {
            const uint32_t sy = std::min<uint32_t>(in.height - 1, uint32_t((uint64_t(y) * 2 + 1) * in.height / (2 * uint64_t(params.rows))));
            for (uint32_t x = box.x0; x < box.x1; ++x) {
                const uint32_t sx = std::min<uint32_t>(in.width - 1, uint32_t((uint64_t(x) * 2 + 1) * in.width / (2 * uint64_t(params.width))));
                load_texels(in, texel_address(in, sx, sy, 0), texel, 1);
                unsigned char* o = out + 4 * (uint64_t(y) * params.pitch + x);
                for (int c = 0; c < 4; ++c) o[c] = to_unorm8(texel[c]);
            }
        }
    }
};

}  // namespace

HV_EXPORT_KERNEL(ResizeForHistogram, ResizeForHistogramKernel)
