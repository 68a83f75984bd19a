#pragma once
// A frame in the host's memory, in one of the pixel formats of its tiles: BGRA 8-bit, RGBA half
// float or RGBA float, rows from the top, packed. The host converts images to and from it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

enum class HostPixelFormat { BGRA8, RGBA16F, RGBA32F };

// The surface's four-character code ('BGRA', 'RGhA', 'RGfA').
std::uint32_t SurfaceFormatOf(HostPixelFormat format);
// The texture format: 80, 115 or 125.
std::uint64_t TextureFormatOf(HostPixelFormat format);
std::size_t BytesPerPixel(HostPixelFormat format);
// "bgra8", "rgba16f" or "rgba32f".
std::optional<HostPixelFormat> ParseHostPixelFormat(std::string_view name);

// `count` pixels between interleaved RGBA floats and the format's bytes, as HostFrame converts
// whole frames (callers convert row by row on several threads).
void StorePixelsFromRGBAFloat(const float* rgba, std::size_t count, HostPixelFormat format, std::uint8_t* out);
void LoadPixelsAsRGBAFloat(const std::uint8_t* in, std::size_t count, HostPixelFormat format, float* rgba);

// The bytes of a frame. Growing leaves them as they come (a frame is filled whole right after it is
// made, on several threads, so zeroing it first would only cost a pass over it on one); large
// frames ask for huge pages, which spares the kernel most of the faults of the first pass.
template <class T>
struct FrameAllocator {
    using value_type = T;
    FrameAllocator() = default;
    template <class U>
    FrameAllocator(const FrameAllocator<U>&) noexcept {}
    T* allocate(std::size_t count);
    void deallocate(T* pointer, std::size_t) noexcept;
    template <class U>
    void construct(U* pointer) noexcept {
        ::new (static_cast<void*>(pointer)) U;
    }
    template <class U, class... Arguments>
    void construct(U* pointer, Arguments&&... arguments) {
        ::new (static_cast<void*>(pointer)) U(std::forward<Arguments>(arguments)...);
    }
    template <class U>
    bool operator==(const FrameAllocator<U>&) const noexcept {
        return true;
    }
};
using FrameBytes = std::vector<std::uint8_t, FrameAllocator<std::uint8_t>>;

class HostFrame {
public:
    // A frame of zeros. Width and height must be positive.
    HostFrame(int width, int height, HostPixelFormat format);
    // A frame whose every byte the caller is about to write.
    static HostFrame uninitialised(int width, int height, HostPixelFormat format);
    // Converts interleaved RGBA floats: 8-bit values are clamped to [0, 1] and rounded (NaN reads
    // as 0), half floats rounded to nearest, floats copied exactly.
    static HostFrame fromRGBAFloat(int width, int height, HostPixelFormat format, const float* rgba);
    // Interleaved RGBA floats, the inverse of fromRGBAFloat (8-bit values as code / 255).
    std::vector<float> toRGBAFloat() const;

    int width() const { return width_; }
    int height() const { return height_; }
    HostPixelFormat format() const { return format_; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width_) * BytesPerPixel(format_); }
    std::uint8_t* row(int y) { return bytes_.data() + rowBytes() * static_cast<std::size_t>(y); }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* row(int y) const { return bytes_.data() + rowBytes() * static_cast<std::size_t>(y); }
    const FrameBytes& bytes() const { return bytes_; }

private:
    struct Uninitialised {};
    HostFrame(int width, int height, HostPixelFormat format, Uninitialised);

    int width_;
    int height_;
    HostPixelFormat format_;
    FrameBytes bytes_;
};
