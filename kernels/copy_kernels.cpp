// Copies between textures and buffers, and the channel reordering of BGRA tiles.

#include <type_traits>
#include <utility>

#include "maths/simd.h"

#include "kernels/kernel_support.h"

namespace {

using namespace hvk;

// Destinations at least this large cannot stay in the processor's caches: a copy into them
// writes around the caches, which spares reading every destination line in before it is
// overwritten (a third of the memory traffic of a same-size copy). Smaller destinations, such
// as the render's tiles, are written normally, as the next kernel reads them from the cache.
constexpr uint64_t kStreamingBytes = uint64_t(32) << 20;

// `bytes` from src to dst; with `streaming`, the 16-byte-aligned body of dst is written with
// non-temporal stores (the caller ends its run with finish_streaming()).
inline void copy_bytes(unsigned char* dst, const unsigned char* src, size_t bytes, bool streaming) {
    if (!streaming) {
        std::memcpy(dst, src, bytes);
        return;
    }
    const size_t head = std::min(bytes, size_t((16 - reinterpret_cast<uintptr_t>(dst) % 16) % 16));
    std::memcpy(dst, src, head);
    size_t i = head;
    for (; i + 16 <= bytes; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    std::memcpy(dst + i, src + i, bytes - i);
}

// Half floats widened straight into a float destination with non-temporal stores, converted
// exactly as halves_to_floats does.
inline void halves_to_floats_streaming(const _Float16* h, float* f, uint32_t count) {
    uint32_t i = 0;
#ifdef __F16C__
    for (; i < count && reinterpret_cast<uintptr_t>(f + i) % 32 != 0; ++i) f[i] = static_cast<float>(h[i]);
    for (; i + 8 <= count; i += 8)
        _mm256_stream_ps(f + i, _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i))));
#endif
    for (; i < count; ++i) f[i] = static_cast<float>(h[i]);
}

// n texels of `in` at src as RGBA floats at dst, through `scratch` only when it must.
inline void read_into_floats(const hv_texture_binding& in, const unsigned char* src, float* dst, uint32_t n,
                             bool streaming, float* scratch) {
    if (!streaming)
        load_texels(in, src, dst, n);
    else if (in.pixel_format == HV_PIXEL_FORMAT_RGBA16_FLOAT)
        halves_to_floats_streaming(reinterpret_cast<const _Float16*>(src), dst, 4 * n);
    else {
        load_texels(in, src, scratch, n);
        copy_bytes(reinterpret_cast<unsigned char*>(dst), reinterpret_cast<const unsigned char*>(scratch),
                   size_t(n) * 16, true);
    }
}

// The largest value a copy passes: far above any value a picture holds, and far enough below the
// float's own top (3.4e38) that the chain's matrices cannot carry it past that into an infinity,
// whose differences are NaN, which the cube lookups turn into black. A copy brings every value
// within it, an infinity to it and a NaN to 0, so a value above the top renders as the top.
constexpr float kLargestValue = 1e30f;

inline void bound_values(float* v, uint32_t count) {
    uint32_t i = 0;
#ifdef __AVX__
    const __m256 top = _mm256_set1_ps(kLargestValue), bottom = _mm256_set1_ps(-kLargestValue);
    for (; i + 8 <= count; i += 8) {
        __m256 x = _mm256_loadu_ps(v + i);
        x = _mm256_and_ps(x, _mm256_cmp_ps(x, x, _CMP_ORD_Q));  // NaN to 0
        _mm256_storeu_ps(v + i, _mm256_min_ps(_mm256_max_ps(x, bottom), top));
    }
#endif
    for (; i < count; ++i) {
        const float x = v[i];
        v[i] = x != x ? 0.0f : x > kLargestValue ? kLargestValue : x < -kLargestValue ? -kLargestValue : x;
    }
}

// Orders a run's non-temporal stores before whatever follows the dispatch.
inline void finish_streaming(bool streaming) {
    if (streaming) _mm_sfence();
}

// k4: every pixel of texture 0 into texture 1, its values bounded; the formats may differ.
struct CopyTextureKernel : ImageKernel {
    using ImageKernel::ImageKernel;
    void run(const hv_dispatch& d, const hv_group_range& r) const {
        const hv_texture_binding& in = d.textures[0];
        const hv_texture_binding& out = d.textures[1];
        const PixelBox box = pixel_box(d, r, std::min(in.width, out.width), std::min(in.height, out.height),
                                       std::min(in.depth, out.depth));
        if (box.empty() || in.data == out.data) return;
        const bool streaming = out.bytes_per_image * out.depth >= kStreamingBytes;
        if (in.pixel_format == out.pixel_format && in.pixel_format == HV_PIXEL_FORMAT_BGRA8_UNORM) {
            for (uint32_t z = box.z0; z < box.z1; ++z)
                for (uint32_t y = box.y0; y < box.y1; ++y)
                    copy_bytes(texel_address(out, box.x0, y, z), texel_address(in, box.x0, y, z),
                               size_t(box.x1 - box.x0) * in.bytes_per_texel, streaming);
        } else {
            alignas(64) float scratch[4 * kRun];
            alignas(64) unsigned char texels[16 * kRun];
            for (uint32_t z = box.z0; z < box.z1; ++z)
                for (uint32_t y = box.y0; y < box.y1; ++y)
                    for (uint32_t x = box.x0; x < box.x1; x += kRun) {
                        const uint32_t n = std::min(kRun, box.x1 - x);
                        const unsigned char* src = texel_address(in, x, y, z);
                        unsigned char* dst = texel_address(out, x, y, z);
                        const bool floats = out.pixel_format == HV_PIXEL_FORMAT_RGBA32_FLOAT;
                        float* values = floats && !streaming ? reinterpret_cast<float*>(dst) : scratch;
                        load_texels(in, src, values, n);
                        bound_values(values, 4 * n);
                        if (values != scratch) continue;
                        if (!streaming) {
                            store_texels(out, scratch, dst, n);
                            continue;
                        }
                        if (!floats) store_texels(out, scratch, texels, n);
                        copy_bytes(dst, floats ? reinterpret_cast<const unsigned char*>(scratch) : texels,
                                   size_t(n) * out.bytes_per_texel, true);
                    }
        }
        finish_streaming(streaming);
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
        const PixelBox box = pixel_box(d, r, std::min(in.width, params.width), std::min(in.height, params.height), 1);
        if (box.empty()) return;
        auto* out = reinterpret_cast<Component*>(d.buffers[0].data);
        // Float read-backs larger than the caches are written around them, as texture copies
        // are; half read-backs are narrowed straight into the buffer.
        const bool streaming = std::is_same_v<Component, float> && d.buffers[0].length >= kStreamingBytes;
        alignas(64) float scratch[4 * kRun];
        for (uint32_t y = box.y0; y < box.y1; ++y) {
            for (uint32_t x = box.x0; x < box.x1; x += kRun) {
                const uint32_t n = std::min(kRun, box.x1 - x);
                const unsigned char* src = texel_address(in, x, y, 0);
                Component* o = out + 4 * (uint64_t(y) * params.pitch + x);
                if constexpr (std::is_same_v<Component, float>) {
                    read_into_floats(in, src, o, n, streaming, scratch);
                } else {
                    load_texels(in, src, scratch, n);
                    floats_to_halves(scratch, o, 4 * n);
                }
            }
        }
        finish_streaming(streaming);
    }
};

}  // namespace

HV_EXPORT_KERNEL(CopyTexture, CopyTextureKernel)
HV_EXPORT_KERNEL(Swizzle, SwizzleKernel)
HV_EXPORT_KERNEL(CopyTextureToBuffer32bit, CopyTextureToBufferKernel<float>)
HV_EXPORT_KERNEL(CopyTextureToBuffer16bit, CopyTextureToBufferKernel<_Float16>)
