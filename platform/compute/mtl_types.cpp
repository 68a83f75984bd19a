/*
 * Gives the texel size that texture strides are computed from, and fills in descriptors for 2D
 * textures.
 */
#include "platform/compute/mtl_types.h"

NSUInteger MTLPixelFormatBytesPerTexel(MTLPixelFormat format) {
    switch (format) {
        case MTLPixelFormatR32Float: return 4;
        case MTLPixelFormatBGRA8Unorm: return 4;
        case MTLPixelFormatRGBA16Float: return 8;
        case MTLPixelFormatRGBA32Float: return 16;
        default: return 0;
    }
}

// Usage stays at shader read and zeroing stays on unless the caller changes them afterwards; the
// mipmap flag has no effect.
MTLTextureDescriptor MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormat format, NSUInteger width,
                                                                              NSUInteger height, bool /*mipmapped*/) {
    MTLTextureDescriptor d;
    d.textureType = MTLTextureType2D;
    d.pixelFormat = format;
    d.width = width;
    d.height = height;
    d.depth = 1;
    return d;
}
