#pragma once
// One image tile as the host hands it to the render: the GPU it lives on (by registry id), its
// bounds in the image, the whole image's bounds, the pixel format of its surface and its texture.

#include <cstdint>
#include <memory>

class MTLDevice;
class MTLTexture;

// A rectangle in pixels: left and bottom inclusive, right and top exclusive.
struct FxRect {
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return top - bottom; }
    bool operator==(const FxRect&) const = default;
};

// The four-character pixel-format codes of the host's surfaces.
constexpr std::uint32_t FxFourCharCode(char a, char b, char c, char d) {
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}
inline constexpr std::uint32_t kFxSurfaceFormat_BGRA8 = FxFourCharCode('B', 'G', 'R', 'A');
inline constexpr std::uint32_t kFxSurfaceFormat_RGBA16F = FxFourCharCode('R', 'G', 'h', 'A');
inline constexpr std::uint32_t kFxSurfaceFormat_RGBA32F = FxFourCharCode('R', 'G', 'f', 'A');

// The surface behind a tile; the system reads only its pixel format.
class IOSurface {
public:
    explicit IOSurface(std::uint32_t pixelFormat) : pixelFormat_(pixelFormat) {}
    std::uint32_t pixelFormat() const { return pixelFormat_; }

private:
    std::uint32_t pixelFormat_;
};

class FxImageTile {
public:
    FxImageTile(std::uint64_t deviceRegistryID, FxRect tilePixelBounds, FxRect imagePixelBounds,
                std::uint32_t surfacePixelFormat, std::shared_ptr<MTLTexture> texture);

    std::uint64_t deviceRegistryID() const { return deviceRegistryID_; }
    FxRect tilePixelBounds() const { return tilePixelBounds_; }
    FxRect imagePixelBounds() const { return imagePixelBounds_; }
    const IOSurface* ioSurface() const { return &surface_; }
    // The tile's texture on device; nullptr for a device other than the tile's own.
    std::shared_ptr<MTLTexture> metalTextureForDevice(const std::shared_ptr<MTLDevice>& device) const;

private:
    std::uint64_t deviceRegistryID_;
    FxRect tilePixelBounds_;
    FxRect imagePixelBounds_;
    IOSurface surface_;
    std::shared_ptr<MTLTexture> texture_;
};
