#pragma once
// What every kernel of the library shares: the adapter that turns a C++ kernel class into the
// exported `hv_kernel`, checked access to bound buffers and textures, and the row walker that
// hands a kernel contiguous runs of RGBA float pixels.
//
// A kernel class is built from the dispatch (its constructor is the per-dispatch preparation:
// it checks the bindings and precomputes whatever does not depend on the pixel; it throws
// `hvk::Refusal` to refuse the dispatch) and has a const `run(dispatch, range)` that may be
// called from several threads at once.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "gpu/kernel_params.h"
#include "gpu/kernel_table.h"
#include "platform/compute/kernel_abi.h"

#ifdef __F16C__
#include "maths/simd.h"
#endif

namespace hvk {

struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class Kernel>
struct Adapter {
    static int prepare(const hv_dispatch* d, void** state, char* message, size_t size) {
        try {
            *state = new Kernel(*d);
            return 0;
        } catch (const std::exception& e) {
            std::snprintf(message, size, "%s", e.what());
        } catch (...) {
            std::snprintf(message, size, "unknown failure");
        }
        *state = nullptr;
        return 1;
    }
    static void run(const hv_dispatch* d, const void* state, const hv_group_range* r) {
        static_cast<const Kernel*>(state)->run(*d, *r);
    }
    static void release(void* state) { delete static_cast<Kernel*>(state); }
};

// Exports kernel class `Impl` under the C name `Name`, which must be a kernel of the kernel table
// (gpu/kernel_table.h), where its id and footprint are declared.
#define HV_EXPORT_KERNEL(Name, Impl)                                           \
    static_assert(sizeof(k##Name), #Name " is not in the kernel table");       \
    extern "C" __attribute__((visibility("default"))) const hv_kernel Name = { \
        HV_KERNEL_ABI_VERSION, &hvk::Adapter<Impl>::prepare, &hvk::Adapter<Impl>::run, &hvk::Adapter<Impl>::release};

// ---- bindings -------------------------------------------------------------------------------

inline bool is_image_format(uint32_t f) {
    return f == HV_PIXEL_FORMAT_BGRA8_UNORM || f == HV_PIXEL_FORMAT_RGBA16_FLOAT || f == HV_PIXEL_FORMAT_RGBA32_FLOAT;
}

// A bound texture in one of the image formats 80, 115 or 125.
inline const hv_texture_binding& image(const hv_dispatch& d, int index) {
    const hv_texture_binding& t = d.textures[index];
    if (!t.data) throw Refusal("no texture at index " + std::to_string(index));
    if (!is_image_format(t.pixel_format))
        throw Refusal("texture " + std::to_string(index) + " has unsupported pixel format " +
                      std::to_string(t.pixel_format));
    return t;
}

// A bound buffer of at least `bytes` bytes.
inline const hv_buffer_binding& buffer(const hv_dispatch& d, int index, uint64_t bytes) {
    const hv_buffer_binding& b = d.buffers[index];
    if (!b.data) throw Refusal("no buffer at index " + std::to_string(index));
    if (b.length < bytes)
        throw Refusal("buffer " + std::to_string(index) + " holds " + std::to_string(b.length) + " bytes, " +
                      std::to_string(bytes) + " needed");
    return b;
}

// A parameter block: a copy of the first sizeof(T) bytes of a buffer.
template <class T>
T block(const hv_dispatch& d, int index) {
    T value;
    std::memcpy(&value, buffer(d, index, sizeof(T)).data, sizeof(T));
    return value;
}

// Sixteen floats of a 4x4 matrix, row by row.
struct Matrix {
    float m[16];
};
inline Matrix matrix(const hv_dispatch& d, int index) { return block<Matrix>(d, index); }

// The BufferImageParams block of buffer `paramsIndex`, checked against the length of the image
// buffer `bufferIndex` with texels of `bytesPerTexel` bytes.
inline BufferImageParams checked_buffer_image(const hv_dispatch& d, int bufferIndex, int paramsIndex,
                                              uint32_t bytesPerTexel) {
    const auto p = block<BufferImageParams>(d, paramsIndex);
    if (p.pitch < p.width) throw Refusal("row pitch is smaller than the width");
    const uint64_t texels = p.height == 0 ? 0 : uint64_t(p.height - 1) * p.pitch + p.width;
    buffer(d, bufferIndex, texels * bytesPerTexel);
    return p;
}

// ---- pixels ---------------------------------------------------------------------------------

inline unsigned char* texel_address(const hv_texture_binding& t, uint32_t x, uint32_t y, uint32_t z) {
    return t.data + z * t.bytes_per_image + y * t.bytes_per_row + uint64_t(x) * t.bytes_per_texel;
}

// Half floats to floats and back, eight at a time where the processor converts them (the
// compiler does not vectorise _Float16 conversions); rounding is to nearest even either way.
inline void halves_to_floats(const _Float16* h, float* f, uint32_t count) {
    uint32_t i = 0;
#ifdef __F16C__
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(f + i, _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i))));
#endif
    for (; i < count; ++i) f[i] = static_cast<float>(h[i]);
}

inline void floats_to_halves(const float* f, _Float16* h, uint32_t count) {
    uint32_t i = 0;
#ifdef __F16C__
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(h + i),
                         _mm256_cvtps_ph(_mm256_loadu_ps(f + i), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
#endif
    for (; i < count; ++i) h[i] = static_cast<_Float16>(f[i]);
}

// Reads n texels into RGBA floats, components in memory order.
inline void load_texels(const hv_texture_binding& t, const unsigned char* src, float* dst, uint32_t n) {
    switch (t.pixel_format) {
        case HV_PIXEL_FORMAT_RGBA32_FLOAT: std::memcpy(dst, src, size_t(n) * 16); break;
        case HV_PIXEL_FORMAT_RGBA16_FLOAT: halves_to_floats(reinterpret_cast<const _Float16*>(src), dst, 4 * n); break;
        case HV_PIXEL_FORMAT_BGRA8_UNORM:
            for (uint32_t i = 0; i < 4 * n; ++i) dst[i] = static_cast<float>(src[i]) * (1.0f / 255.0f);
            break;
        default: std::memset(dst, 0, size_t(n) * 16); break;
    }
}

inline uint8_t to_unorm8(float v) {
    v = v > 0.0f ? v : 0.0f;  // NaN goes to 0 too
    v = v < 1.0f ? v : 1.0f;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Writes n RGBA floats as texels, components in memory order.
inline void store_texels(const hv_texture_binding& t, const float* src, unsigned char* dst, uint32_t n) {
    switch (t.pixel_format) {
        case HV_PIXEL_FORMAT_RGBA32_FLOAT: std::memcpy(dst, src, size_t(n) * 16); break;
        case HV_PIXEL_FORMAT_RGBA16_FLOAT: floats_to_halves(src, reinterpret_cast<_Float16*>(dst), 4 * n); break;
        case HV_PIXEL_FORMAT_BGRA8_UNORM:
            for (uint32_t i = 0; i < 4 * n; ++i) dst[i] = to_unorm8(src[i]);
            break;
        default: break;
    }
}

// The pixels a range of threadgroups covers, bounded by an extent (grids overshoot).
struct PixelBox {
    uint32_t x0, x1, y0, y1, z0, z1;
    bool empty() const { return x0 >= x1 || y0 >= y1 || z0 >= z1; }
};

inline PixelBox pixel_box(const hv_dispatch& d, const hv_group_range& r, uint32_t width, uint32_t height,
                          uint32_t depth) {
    const auto span = [](uint32_t begin, uint32_t end, uint32_t per, uint32_t limit, uint32_t& a, uint32_t& b) {
        const uint64_t lo = uint64_t(begin) * per, hi = uint64_t(end) * per;
        a = static_cast<uint32_t>(std::min<uint64_t>(lo, limit));
        b = static_cast<uint32_t>(std::min<uint64_t>(hi, limit));
    };
    PixelBox box{};
    span(r.begin[0], r.end[0], d.threads_per_threadgroup[0], width, box.x0, box.x1);
    span(r.begin[1], r.end[1], d.threads_per_threadgroup[1], height, box.y0, box.y1);
    span(r.begin[2], r.end[2], d.threads_per_threadgroup[2], depth, box.z0, box.z1);
    return box;
}

// Pixels per run handed to a kernel body: small enough to stay in the first-level cache.
inline constexpr uint32_t kRun = 512;

// Reads texture `in`, hands each run of up to kRun pixels as RGBA floats to
// body(float* rgba, uint32_t n, uint32_t x, uint32_t y, uint32_t z) to change in place, and
// writes the run to texture `out`. Covers the pixels of the range that lie in both textures.
// A float texture worked in place is changed where it lies, without a copy.
template <class Body>
void for_each_run(const hv_dispatch& d, const hv_group_range& r, const hv_texture_binding& in,
                  const hv_texture_binding& out, Body&& body) {
    const PixelBox box =
        pixel_box(d, r, std::min(in.width, out.width), std::min(in.height, out.height), std::min(in.depth, out.depth));
    if (box.empty()) return;
    alignas(64) float scratch[4 * kRun];
    const bool inPlaceFloat = in.data == out.data && in.pixel_format == HV_PIXEL_FORMAT_RGBA32_FLOAT &&
                              in.bytes_per_row == out.bytes_per_row && in.bytes_per_image == out.bytes_per_image;
    for (uint32_t z = box.z0; z < box.z1; ++z) {
        for (uint32_t y = box.y0; y < box.y1; ++y) {
            for (uint32_t x = box.x0; x < box.x1; x += kRun) {
                const uint32_t n = std::min(kRun, box.x1 - x);
                if (inPlaceFloat) {
                    body(reinterpret_cast<float*>(texel_address(out, x, y, z)), n, x, y, z);
                    continue;
                }
                load_texels(in, texel_address(in, x, y, z), scratch, n);
                body(scratch, n, x, y, z);
                store_texels(out, scratch, texel_address(out, x, y, z), n);
            }
        }
    }
}

// The usual image kernel: reads texture 0, writes texture 1.
struct ImageKernel {
    explicit ImageKernel(const hv_dispatch& d) {
        image(d, 0);
        image(d, 1);
    }
};

}  // namespace hvk

namespace hvk {

// An image kernel whose body changes each pixel on its own: `Derived::apply(float* rgba,
// uint32_t n)` works on a run of n pixels in place.
template <class Derived>
struct PointwiseKernel : ImageKernel {
    using ImageKernel::ImageKernel;
    void run(const hv_dispatch& d, const hv_group_range& r) const {
        const auto& self = static_cast<const Derived&>(*this);
        for_each_run(d, r, d.textures[0], d.textures[1],
                     [&self](float* p, uint32_t n, uint32_t, uint32_t, uint32_t) { self.apply(p, n); });
    }
};

// Rec.709 luma weights.
inline constexpr float kLumaR = 0.2126f, kLumaG = 0.7152f, kLumaB = 0.0722f;

}  // namespace hvk

#include "maths/vector2.h"

namespace hvk {

// `count` curve points, (x, y) pairs of 32-bit floats, from buffer `index`.
inline std::vector<math::vector2<float>> points(const hv_dispatch& d, int index, uint32_t count) {
    const hv_buffer_binding& b = buffer(d, index, uint64_t(count) * 8);
    std::vector<math::vector2<float>> p(count);
    if (count) std::memcpy(p.data(), b.data, size_t(count) * 8);
    return p;
}

}  // namespace hvk
