/*
 * Holds image frames in one of three pixel formats and converts their bytes to and from RGBA
 * floats. One table, InfoOf, supplies the surface code, texture format and pixel size of a format.
 * StorePixelsFromRGBAFloat and LoadPixelsAsRGBAFloat do the conversion on bare buffers, and
 * fromRGBAFloat and toRGBAFloat apply them to a whole frame as a single run of width times height
 * pixels. FrameAllocator takes small blocks from malloc and large ones from huge pages.
 */
#include "platform/host/host_frame.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/host/fx_image_tile.h"
#include "platform/system/huge_pages.h"

namespace {

// Per format: the surface's code, the texture format and the bytes of one pixel.
struct FormatInfo {
    std::uint32_t surface;
    std::uint64_t texture;
    std::size_t bytesPerPixel;
};

FormatInfo InfoOf(HostPixelFormat format) {
    switch (format) {
        case HostPixelFormat::BGRA8: return {kFxSurfaceFormat_BGRA8, 80, 4};
        case HostPixelFormat::RGBA16F: return {kFxSurfaceFormat_RGBA16F, 115, 8};
        case HostPixelFormat::RGBA32F: return {kFxSurfaceFormat_RGBA32F, 125, 16};
    }
    return {0, 0, 0};
}

}  // namespace

std::uint32_t SurfaceFormatOf(HostPixelFormat format) { return InfoOf(format).surface; }

std::uint64_t TextureFormatOf(HostPixelFormat format) { return InfoOf(format).texture; }

std::size_t BytesPerPixel(HostPixelFormat format) { return InfoOf(format).bytesPerPixel; }

std::optional<HostPixelFormat> ParseHostPixelFormat(std::string_view name) {
    if (name == "bgra8") return HostPixelFormat::BGRA8;
    if (name == "rgba16f") return HostPixelFormat::RGBA16F;
    if (name == "rgba32f") return HostPixelFormat::RGBA32F;
    return std::nullopt;
}

template <class T>
T* FrameAllocator<T>::allocate(std::size_t count) {
    // Tested by division before the multiplication below, which could otherwise wrap and allocate
    // too little.
    if (count > std::size_t(-1) / sizeof(T) / 2) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(T);
    // Blocks under eight huge pages come from malloc. Zero bytes are requested as one, because
    // malloc(0) may return null and would look like a failed allocation.
    void* p = bytes < 8 * kHugePageBytes ? std::malloc(bytes == 0 ? 1 : bytes) : AllocateOnHugePages(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
}

template <class T>
void FrameAllocator<T>::deallocate(T* pointer, std::size_t) noexcept {
    // Frees blocks from both sources, so AllocateOnHugePages has to return memory that std::free
    // accepts.
    std::free(pointer);
}

// The member definitions are in this source file, so another element type needs its own
// instantiation here to link.
template struct FrameAllocator<std::uint8_t>;

HostFrame::HostFrame(int width, int height, HostPixelFormat format)
    : HostFrame(width, height, format, Uninitialised{}) {
    std::memset(bytes_.data(), 0, bytes_.size());
}

HostFrame::HostFrame(int width, int height, HostPixelFormat format, Uninitialised)
    : width_(width), height_(height), format_(format) {
    // Checked before the size is computed, since a negative height cast to size_t would become
    // enormous.
    if (width <= 0 || height <= 0) throw std::invalid_argument("a frame needs a positive width and height");
    bytes_.resize(rowBytes() * static_cast<std::size_t>(height));
}

HostFrame HostFrame::uninitialised(int width, int height, HostPixelFormat format) {
    return HostFrame(width, height, format, Uninitialised{});
}

namespace {

std::uint8_t ToByte(float value) {
    if (!(value > 0.0f)) return 0;  // NaN too
    if (value >= 1.0f) return 255;
    // lround rounds halves away from zero: 0.5 gives 127.5 and is stored as 128.
    return static_cast<std::uint8_t>(std::lround(value * 255.0f));
}

}  // namespace

void StorePixelsFromRGBAFloat(const float* rgba, std::size_t count, HostPixelFormat format, std::uint8_t* out) {
    switch (format) {
        case HostPixelFormat::BGRA8:
            for (std::size_t i = 0; i < count; ++i) {
                const float* p = rgba + 4 * i;
                // The bytes are in blue, green, red, alpha order, so red and blue change places.
                // ToByte clamps to 0 to 1, while the float formats below keep values outside that
                // range.
                out[4 * i + 0] = ToByte(p[2]);
                out[4 * i + 1] = ToByte(p[1]);
                out[4 * i + 2] = ToByte(p[0]);
                out[4 * i + 3] = ToByte(p[3]);
            }
            break;
        case HostPixelFormat::RGBA16F:
            for (std::size_t i = 0; i < 4 * count; ++i) {
                const _Float16 half = static_cast<_Float16>(rgba[i]);
                // Copied with memcpy because a byte pointer need not be aligned for a half.
                std::memcpy(out + i * sizeof half, &half, sizeof half);
            }
            break;
        case HostPixelFormat::RGBA32F: std::memcpy(out, rgba, 4 * count * sizeof(float)); break;
    }
}

void LoadPixelsAsRGBAFloat(const std::uint8_t* in, std::size_t count, HostPixelFormat format, float* rgba) {
    switch (format) {
        case HostPixelFormat::BGRA8:
            for (std::size_t i = 0; i < count; ++i) {
                // Undoes the swap and the scaling: byte 128 becomes about 0.502, which ToByte
                // turns back into 128.
                rgba[4 * i + 0] = in[4 * i + 2] / 255.0f;
                rgba[4 * i + 1] = in[4 * i + 1] / 255.0f;
                rgba[4 * i + 2] = in[4 * i + 0] / 255.0f;
                rgba[4 * i + 3] = in[4 * i + 3] / 255.0f;
            }
            break;
        case HostPixelFormat::RGBA16F:
            for (std::size_t i = 0; i < 4 * count; ++i) {
                _Float16 half;
                std::memcpy(&half, in + i * sizeof half, sizeof half);
                rgba[i] = static_cast<float>(half);
            }
            break;
        case HostPixelFormat::RGBA32F: std::memcpy(rgba, in, 4 * count * sizeof(float)); break;
    }
}

HostFrame HostFrame::fromRGBAFloat(int width, int height, HostPixelFormat format, const float* rgba) {
    // Zeroing is skipped because the store below overwrites the pixels. rgba must hold four floats
    // for each of them.
    HostFrame frame = uninitialised(width, height, format);
    StorePixelsFromRGBAFloat(rgba, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), format,
                             frame.bytes_.data());
    return frame;
}

std::vector<float> HostFrame::toRGBAFloat() const {
    // Both sides are widened before multiplying, as 50000 by 50000 pixels would overflow a 32-bit
    // int.
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<float> rgba(4 * count);
    LoadPixelsAsRGBAFloat(bytes_.data(), count, format_, rgba.data());
    return rgba;
}
