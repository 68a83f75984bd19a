// Copies between textures and buffers, and the channel reordering of BGRA tiles.

#include <type_traits>
#include <utility>

#ifdef __AVX2__
#include <immintrin.h>
#endif

#include "kernels/kernel_support.h"

namespace {

using namespace hvk;

// k4: every pixel of texture 0 into texture 1; the formats may differ.
struct CopyTextureKernel : ImageKernel {
    using ImageKernel::ImageKernel;
    void run(const hv_dispatch& d, const hv_group_range& r) const {
        const hv_texture_binding& in = d.textures[0];
        const hv_texture_binding& out = d.textures[1];
        if (in.pixel_format == out.pixel_format) {
            const PixelBox box = pixel_box(d, r, std::min(in.width, out.width), std::min(in.height, out.height),
                                           std::min(in.depth, out.depth));
            if (box.empty() || in.data == out.data) return;
            for (uint32_t z = box.z0; z < box.z1; ++z)
                for (uint32_t y = box.y0; y < box.y1; ++y)
                    std::memcpy(texel_address(out, box.x0, y, z), texel_address(in, box.x0, y, z),
                                size_t(box.x1 - box.x0) * in.bytes_per_texel);
            return;
        }
        for_each_run(d, r, in, out, [](float*, uint32_t, uint32_t, uint32_t, uint32_t) {});
    }
};

// k7: swaps the first and third components, turning BGRA order into RGBA and back.
struct SwizzleKernel : ImageKernel {
    using ImageKernel::ImageKernel;
    void run(const hv_dispatch& d, const hv_group_range& r) const {
        for_each_run(d, r, d.textures[0], d.textures[1], [](float* p, uint32_t n, uint32_t, uint32_t, uint32_t) {
            uint32_t i = 0;
#ifdef __AVX2__
            for (; i + 2 <= n; i += 2)  // two pixels per vector, components moved, never computed
                _mm256_storeu_ps(p + 4 * i, _mm256_permute_ps(_mm256_loadu_ps(p + 4 * i), _MM_SHUFFLE(3, 0, 1, 2)));
#endif
            for (; i < n; ++i) std::swap(p[4 * i], p[4 * i + 2]);
        });
    }
};

// k5 / k6: texture 0 as RGBA 32-bit or 16-bit floats into buffer 0, row after row, with the
// geometry of the BufferImageParams block in buffer 1.
template <class Component>
struct CopyTextureToBufferKernel {
    BufferImageParams params;
    explicit CopyTextureToBufferKernel(const hv_dispatch& d)
        : params((image(d, 0), checked_buffer_image(d, 0, 1, 4 * sizeof(Component)))) {}
    void run(const hv_dispatch& d, const hv_group_range& r) const {
        const hv_texture_binding& in = d.textures[0];
        const PixelBox box =
            pixel_box(d, r, std::min(in.width, params.width), std::min(in.height, params.height), 1);
        if (box.empty()) return;
        auto* out = reinterpret_cast<Component*>(d.buffers[0].data);
        alignas(64) float scratch[4 * kRun];
        for (uint32_t y = box.y0; y < box.y1; ++y) {
            for (uint32_t x = box.x0; x < box.x1; x += kRun) {
                const uint32_t n = std::min(kRun, box.x1 - x);
                load_texels(in, texel_address(in, x, y, 0), scratch, n);
                Component* o = out + 4 * (uint64_t(y) * params.pitch + x);
                if constexpr (std::is_same_v<Component, float>)
                    std::memcpy(o, scratch, size_t(n) * 16);
                else
                    floats_to_halves(scratch, o, 4 * n);
            }
        }
    }
};

}  // namespace

HV_EXPORT_KERNEL(CopyTexture, CopyTextureKernel)
HV_EXPORT_KERNEL(Swizzle, SwizzleKernel)
HV_EXPORT_KERNEL(CopyTextureToBuffer32bit, CopyTextureToBufferKernel<float>)
HV_EXPORT_KERNEL(CopyTextureToBuffer16bit, CopyTextureToBufferKernel<_Float16>)
