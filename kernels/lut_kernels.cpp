// The LUT kernels: per-channel 1D curves held in a texture row, and the 3D cube lookups.

#include "kernels/colour_vectors.h"
#include "kernels/kernel_support.h"
#include "kernels/lut_sampling.h"

namespace {

using namespace hvk;

// A curve of `width` samples over [0, 1], one per channel or one for all, read from a row
// texture (R float: the same curve for red, green and blue; RGBA float: channel c from
// component c). Inputs outside [0, 1] take the end samples.
struct RowCurves {
    const float* samples;
    uint32_t width;
    uint32_t stride;  // floats per sample
    bool perChannel;

    RowCurves(const hv_texture_binding& t, bool rgba) {
        if (!t.data) throw Refusal("no LUT texture bound");
        const uint32_t want = rgba ? HV_PIXEL_FORMAT_RGBA32_FLOAT : HV_PIXEL_FORMAT_R32_FLOAT;
        if (t.pixel_format != want || t.width < 2) throw Refusal("the LUT texture has the wrong format or size");
        samples = reinterpret_cast<const float*>(t.data);
        width = t.width;
        stride = rgba ? 4 : 1;
        perChannel = rgba;
    }
    float lookup(float v, int channel) const {
        uint32_t i;
        float f;
        lattice_cell(v, width, i, f);
        const int c = perChannel ? channel : 0;
        const float a = samples[i * stride + c], b = samples[(i + 1) * stride + c];
        return a + (b - a) * f;
    }
#ifdef __AVX2__
    // The same lookup for eight values, step for step.
    f8 lookup(f8 v, int channel) const {
        __m256i i;
        __m256 fraction;
        lattice_cell(v.v, width, i, fraction);
        const f8 f = fraction;
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(i, _mm256_set1_epi32(int32_t(stride))),
                                            _mm256_set1_epi32(perChannel ? channel : 0));
        const f8 a = _mm256_i32gather_ps(samples, at, 4);
        const f8 b = _mm256_i32gather_ps(samples + stride, at, 4);
        return a + (b - a) * f;
    }
#endif
};

// k0 (texture 2 an R float row: one curve for all channels) and k1 (texture 2 an RGBA float
// row: a curve per channel).
template <bool Rgba>
struct RowLutKernel : PointwiseKernel<RowLutKernel<Rgba>> {
    RowCurves curves;
    explicit RowLutKernel(const hv_dispatch& d) : PointwiseKernel<RowLutKernel<Rgba>>(d), curves(d.textures[2], Rgba) {}
    void apply(float* p, uint32_t n) const {
        for_each_colour(p, n, [this](auto& r, auto& g, auto& b) {
            r = curves.lookup(r, 0);
            g = curves.lookup(g, 1);
            b = curves.lookup(b, 2);
        });
    }
};

// k2: each pixel's (r, g, b) looked up in the cube of texture 2.
struct Lut3dKernel : PointwiseKernel<Lut3dKernel> {
    CubeLut cube;
    explicit Lut3dKernel(const hv_dispatch& d) : PointwiseKernel(d), cube(d.textures[2]) {}
    void apply(float* p, uint32_t n) const { cube.sample_run(p, n); }
};

// k3: buffer 0 an image of RGBA float texels with the geometry of buffer 1; each texel's RGB
// replaced in place by its lookup in the cube of texture 0.
struct Lut3dBuffersKernel {
    CubeLut cube;
    BufferImageParams params;
    explicit Lut3dBuffersKernel(const hv_dispatch& d)
        : cube(d.textures[0]), params(checked_buffer_image(d, 0, 1, 16)) {}
    void run(const hv_dispatch& d, const hv_group_range& r) const {
        const PixelBox box = pixel_box(d, r, params.width, params.height, 1);
        if (box.empty()) return;
        auto* texels = reinterpret_cast<float*>(d.buffers[0].data);
        for (uint32_t y = box.y0; y < box.y1; ++y) {
            float* row = texels + 4 * (uint64_t(y) * params.pitch);
            cube.sample_run(row + 4 * uint64_t(box.x0), box.x1 - box.x0);
        }
    }
};

}  // namespace

HV_EXPORT_KERNEL(Apply1dLUT, RowLutKernel<false>)
HV_EXPORT_KERNEL(Apply2dLUT, RowLutKernel<true>)
HV_EXPORT_KERNEL(Apply3dLUT, Lut3dKernel)
HV_EXPORT_KERNEL(Apply3dLUTBuffers, Lut3dBuffersKernel)
