#pragma once
// Plain value types of the compute layer, shaped like the platform's GPU interface: sizes,
// origins and regions of a dispatch or a texture copy, pixel formats, texture descriptors and
// the error a command buffer or a pipeline creation reports.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/compute/kernel_abi.h"

using NSUInteger = std::uint64_t;

struct MTLSize {
    NSUInteger width = 0;
    NSUInteger height = 0;
    NSUInteger depth = 0;
};

inline MTLSize MTLSizeMake(NSUInteger w, NSUInteger h, NSUInteger d) { return {w, h, d}; }

struct MTLOrigin {
    NSUInteger x = 0;
    NSUInteger y = 0;
    NSUInteger z = 0;
};

struct MTLRegion {
    MTLOrigin origin;
    MTLSize size;
};

inline MTLRegion MTLRegionMake2D(NSUInteger x, NSUInteger y, NSUInteger w, NSUInteger h) {
    return {{x, y, 0}, {w, h, 1}};
}
inline MTLRegion MTLRegionMake3D(NSUInteger x, NSUInteger y, NSUInteger z, NSUInteger w, NSUInteger h, NSUInteger d) {
    return {{x, y, z}, {w, h, d}};
}

using MTLPixelFormat = NSUInteger;
inline constexpr MTLPixelFormat MTLPixelFormatInvalid = HV_PIXEL_FORMAT_INVALID;
inline constexpr MTLPixelFormat MTLPixelFormatR32Float = HV_PIXEL_FORMAT_R32_FLOAT;
inline constexpr MTLPixelFormat MTLPixelFormatBGRA8Unorm = HV_PIXEL_FORMAT_BGRA8_UNORM;
inline constexpr MTLPixelFormat MTLPixelFormatRGBA16Float = HV_PIXEL_FORMAT_RGBA16_FLOAT;
inline constexpr MTLPixelFormat MTLPixelFormatRGBA32Float = HV_PIXEL_FORMAT_RGBA32_FLOAT;

// Bytes per texel of a supported format, 0 for any other.
NSUInteger MTLPixelFormatBytesPerTexel(MTLPixelFormat format);

enum class MTLTextureType : NSUInteger { type2D = 2, type3D = 7 };
inline constexpr MTLTextureType MTLTextureType2D = MTLTextureType::type2D;
inline constexpr MTLTextureType MTLTextureType3D = MTLTextureType::type3D;

using MTLTextureUsage = NSUInteger;
inline constexpr MTLTextureUsage MTLTextureUsageShaderRead = 1;
inline constexpr MTLTextureUsage MTLTextureUsageShaderWrite = 2;

using MTLResourceOptions = NSUInteger;
inline constexpr MTLResourceOptions MTLResourceStorageModeShared = 0;
inline constexpr MTLResourceOptions MTLResourceStorageModeManaged = 16;

struct MTLTextureDescriptor {
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA32Float;
    NSUInteger width = 1;
    NSUInteger height = 1;
    NSUInteger depth = 1;
    MTLTextureUsage usage = MTLTextureUsageShaderRead;
    // Not in the platform's descriptor: new textures here start as zeros, so a kernel that reads
    // texels nobody wrote sees the same values on every run. A caller that writes every texel
    // before anything reads one sets this to skip the zeroing (a whole pass over the texture).
    bool everyTexelWrittenFirst = false;

    static MTLTextureDescriptor texture2DDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger width,
                                                                   NSUInteger height, bool mipmapped);
};

// The error of a command buffer or of a pipeline creation.
class MTLError {
public:
    MTLError(std::int64_t code, std::string description) : code_(code), description_(std::move(description)) {}
    std::int64_t code() const { return code_; }
    const std::string& localizedDescription() const { return description_; }

private:
    std::int64_t code_;
    std::string description_;
};
