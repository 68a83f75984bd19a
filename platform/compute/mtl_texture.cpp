/*
 * Keeps texels in one tightly packed block and copies box-shaped regions in and out of it. Both
 * directions check the region with contains, then move one row at a time between the caller's
 * strides and the texture's own. binding describes the same block to a kernel without copying it.
 */
#include "platform/compute/mtl_texture.h"

#include <cstring>

MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor, compute_detail::AlignedBytes bytes)
    : descriptor_(descriptor),
      bytesPerRow_(descriptor.width * MTLPixelFormatBytesPerTexel(descriptor.pixelFormat)),
      bytes_(std::move(bytes)) {}

// Compares by subtraction because the values are unsigned and origin plus size could wrap. With
// width 8, origin 6 and size 3, 3 <= 2 fails; the origin test before it keeps the subtraction from
// going below zero. Empty regions are rejected too.
bool MTLTexture::contains(const MTLRegion& r) const {
    return r.size.width > 0 && r.size.height > 0 && r.size.depth > 0 && r.origin.x < width() &&
           r.size.width <= width() - r.origin.x && r.origin.y < height() && r.size.height <= height() - r.origin.y &&
           r.origin.z < depth() && r.size.depth <= depth() - r.origin.z;
}

void MTLTexture::replaceRegion(MTLRegion region, NSUInteger mipmapLevel, NSUInteger slice, const void* bytes,
                               NSUInteger bytesPerRow, NSUInteger bytesPerImage) {
    if (mipmapLevel != 0 || slice != 0 || !bytes || !contains(region)) return;
    const NSUInteger texel = MTLPixelFormatBytesPerTexel(pixelFormat());
    const NSUInteger rowBytes = region.size.width * texel;
    const auto* src = static_cast<const unsigned char*>(bytes);
    for (NSUInteger z = 0; z < region.size.depth; ++z) {
        for (NSUInteger y = 0; y < region.size.height; ++y) {
            // For an 8-byte texel in a 10 by 4 texture, rows take 80 bytes and slices 320, so
            // texel (2, 1, 1) starts at 320 + 80 + 16 = 416.
            unsigned char* dst = bytes_.get() + (region.origin.z + z) * this->bytesPerImage() +
                                 (region.origin.y + y) * bytesPerRow_ + region.origin.x * texel;
            // The caller's memory starts at the region's first texel, not the texture's, and its
            // rows may be padded.
            std::memcpy(dst, src + z * bytesPerImage + y * bytesPerRow, rowBytes);
        }
    }
}

void MTLTexture::replaceRegion(MTLRegion region, NSUInteger mipmapLevel, const void* bytes, NSUInteger bytesPerRow) {
    // Takes the source slices as following each other without a gap.
    replaceRegion(region, mipmapLevel, 0, bytes, bytesPerRow, bytesPerRow * region.size.height);
}

void MTLTexture::getBytes(void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, MTLRegion region,
                          NSUInteger mipmapLevel, NSUInteger slice) const {
    if (mipmapLevel != 0 || slice != 0 || !bytes || !contains(region)) return;
    const NSUInteger texel = MTLPixelFormatBytesPerTexel(pixelFormat());
    const NSUInteger rowBytes = region.size.width * texel;
    auto* dst = static_cast<unsigned char*>(bytes);
    for (NSUInteger z = 0; z < region.size.depth; ++z) {
        for (NSUInteger y = 0; y < region.size.height; ++y) {
            const unsigned char* src = bytes_.get() + (region.origin.z + z) * this->bytesPerImage() +
                                       (region.origin.y + y) * bytesPerRow_ + region.origin.x * texel;
            std::memcpy(dst + z * bytesPerImage + y * bytesPerRow, src, rowBytes);
        }
    }
}

void MTLTexture::getBytes(void* bytes, NSUInteger bytesPerRow, MTLRegion region, NSUInteger mipmapLevel) const {
    getBytes(bytes, bytesPerRow, bytesPerRow * region.size.height, region, mipmapLevel, 0);
}

hv_texture_binding MTLTexture::binding() const {
    hv_texture_binding b{};
    // Borrowed pointer: the texture must outlive every use of the binding.
    b.data = bytes_.get();
    b.pixel_format = static_cast<uint32_t>(pixelFormat());
    // The enum's value for 3D is 7, so it is mapped to a plain count.
    b.dimensions = textureType() == MTLTextureType3D ? 3 : 2;
    b.width = static_cast<uint32_t>(width());
    b.height = static_cast<uint32_t>(height());
    b.depth = static_cast<uint32_t>(depth());
    b.bytes_per_texel = static_cast<uint32_t>(MTLPixelFormatBytesPerTexel(pixelFormat()));
    b.bytes_per_row = bytesPerRow_;
    b.bytes_per_image = bytesPerImage();
    return b;
}
