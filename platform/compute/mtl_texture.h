#pragma once
// A 2D or 3D texture in one of the formats BGRA8Unorm (80), RGBA16Float (115), RGBA32Float
// (125) or R32Float (55). Texels are stored tightly, row after row and slice after slice;
// the CPU fills and reads them with replaceRegion and getBytes.

#include <memory>

#include "platform/compute/aligned_storage.h"
#include "platform/compute/kernel_abi.h"
#include "platform/compute/mtl_types.h"

class MTLTexture {
public:
    // Made by MTLDevice::newTextureWithDescriptor, which has checked the descriptor.
    MTLTexture(const MTLTextureDescriptor& descriptor, compute_detail::AlignedBytes bytes);

    MTLTextureType textureType() const { return descriptor_.textureType; }
    MTLPixelFormat pixelFormat() const { return descriptor_.pixelFormat; }
    NSUInteger width() const { return descriptor_.width; }
    NSUInteger height() const { return descriptor_.height; }
    NSUInteger depth() const { return descriptor_.depth; }
    MTLTextureUsage usage() const { return descriptor_.usage; }
    NSUInteger bytesPerRow() const { return bytesPerRow_; }
    NSUInteger bytesPerImage() const { return bytesPerRow_ * descriptor_.height; }

    // Copies `bytes` into the region; rows of the source are `bytesPerRow` apart and slices
    // `bytesPerImage` apart. A region that does not lie inside the texture changes nothing.
    void replaceRegion(MTLRegion region, NSUInteger mipmapLevel, NSUInteger slice, const void* bytes,
                       NSUInteger bytesPerRow, NSUInteger bytesPerImage);
    void replaceRegion(MTLRegion region, NSUInteger mipmapLevel, const void* bytes, NSUInteger bytesPerRow);

    // Copies the region out into `bytes`, with the same layout rules; a region outside the
    // texture copies nothing.
    void getBytes(void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, MTLRegion region,
                  NSUInteger mipmapLevel, NSUInteger slice) const;
    void getBytes(void* bytes, NSUInteger bytesPerRow, MTLRegion region, NSUInteger mipmapLevel) const;

    // What a kernel sees of this texture.
    hv_texture_binding binding() const;

private:
    bool contains(const MTLRegion& region) const;

    MTLTextureDescriptor descriptor_;
    NSUInteger bytesPerRow_;
    compute_detail::AlignedBytes bytes_;
};
