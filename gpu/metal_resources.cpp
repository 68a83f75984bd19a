/*
 * Builds the GPU resources that the kernels read: lookup textures, matrices, and curves stored as
 * float point pairs. Textures are allocated empty here and the 3D one is filled by a separate
 * upload, while buffers are filled from CPU data as they are made. A constructor that cannot get
 * its texture or buffer throws a MetalException, so no half-built object reaches a kernel. The
 * point count kept beside each curve buffer must match its contents, because the chain passes it
 * to the kernel in a parameter block.
 */
#include "gpu/metal_resources.h"

#include <vector>

#include "global_record/rs_exception.h"

namespace {

// A null device takes the same path as a failed allocation: the texture stays null and the
// exception is thrown.
std::shared_ptr<MTLTexture> makeTexture(const std::shared_ptr<MTLDevice>& device, MTLTextureType type,
                                        MTLPixelFormat format, unsigned width, unsigned height, unsigned depth) {
    MTLTextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.depth = depth;
    // Kernels may only read these textures; their texels have to come from the CPU side.
    descriptor.usage = MTLTextureUsageShaderRead;
    std::shared_ptr<MTLTexture> texture = device ? device->newTextureWithDescriptor(descriptor) : nullptr;
    // A texture that could not be made is never cached nor handed to a kernel.
    if (!texture) throw RS::Exception::MetalException("Failed to allocate LUT texture\n");
    return texture;
}

// Returns null for a null device instead of throwing, so each caller must check the result before
// the object is used.
std::shared_ptr<MTLBuffer> makeBuffer(const std::shared_ptr<MTLDevice>& device, const void* bytes, NSUInteger length,
                                      MTLResourceOptions options) {
    return device ? device->newBufferWithBytes(bytes, length, options) : nullptr;
}

// (x, y) float pairs of a curve's points.
template <typename Point>
std::vector<float> pointPairs(const std::vector<Point>& points) {
    std::vector<float> pairs;
    pairs.reserve(points.size() * 2);
    for (const Point& p : points) {
        pairs.push_back(static_cast<float>(p.x));
        pairs.push_back(static_cast<float>(p.y));
    }
    return pairs;
}

}  // namespace

Metal3dLUT::Metal3dLUT(const std::shared_ptr<MTLDevice>& device, unsigned size)
    : RefCountedMemObject(kGpuObjectExpiryDelay),
      texture(makeTexture(device, MTLTextureType3D, MTLPixelFormatRGBA32Float, size, size, size)) {}

// The caller must supply 4 * size^3 floats, since the edge length is taken from the texture and
// the array itself carries no length.
void Metal3dLUT::upload(const float* rgba) {
    const NSUInteger size = texture->width();
    // A texel is four floats, 16 bytes. For size 33 that gives 528 bytes per row and 17424 per
    // slice.
    texture->replaceRegion(MTLRegionMake3D(0, 0, 0, size, size, size), 0, 0, rgba, 16 * size, 16 * size * size);
}

Metal2dLUT::Metal2dLUT(const std::shared_ptr<MTLDevice>& device, unsigned width)
    : RefCountedMemObject(kGpuObjectExpiryDelay),
      texture(makeTexture(device, MTLTextureType2D, MTLPixelFormatRGBA32Float, width, 1, 1)) {}

// A 2D texture one row high with a single float per texel, unlike the four-channel row of
// Metal2dLUT.
Metal1dLUT::Metal1dLUT(const std::shared_ptr<MTLDevice>& device, unsigned width)
    : RefCountedMemObject(kGpuObjectExpiryDelay),
      texture(makeTexture(device, MTLTextureType2D, MTLPixelFormatR32Float, width, 1, 1)) {}

// Reads exactly 16 floats from values. The chain makes such objects as temporaries and keeps only
// the shared buffer, which outlives them.
MetalMatrix::MetalMatrix(const std::shared_ptr<MTLDevice>& device, const float* values)
    : RefCountedMemObject(kGpuObjectExpiryDelay),
      buffer(makeBuffer(device, values, 16 * sizeof(float), MTLResourceStorageModeShared)) {
    if (!buffer) throw RS::Exception::MetalException("Failed to allocate camera model buffer\n");
}

MetalColorSpaceModel::MetalColorSpaceModel(const std::shared_ptr<MTLDevice>& device,
                                           const std::shared_ptr<camerapack::pack>& pack)
    : RefCountedMemObject(kGpuObjectExpiryDelay) {
    const std::vector<float> cvToLinPoints = pointPairs(pack->cv_to_lin().points());
    const std::vector<float> linToCvPoints = pointPairs(pack->lin_to_cv().points());
    // Two floats make one point, so the counts are in points, not floats.
    cvToLinCount = static_cast<std::uint32_t>(cvToLinPoints.size() / 2);
    linToCvCount = static_cast<std::uint32_t>(linToCvPoints.size() / 2);
    const MTLResourceOptions managed = MTLResourceStorageModeManaged;
    // Each point takes 8 bytes, so 256 points need 2048.
    cvToLin = makeBuffer(device, cvToLinPoints.data(), 8 * NSUInteger(cvToLinCount), managed);
    linToCv = makeBuffer(device, linToCvPoints.data(), 8 * NSUInteger(linToCvCount), managed);
    rgbToXyz = makeBuffer(device, pack->rgb_to_xyz_matrix().m, 64, managed);
    xyzToRgb = makeBuffer(device, pack->xyz_to_rgb_matrix().m, 64, managed);
    // The buffers are owned: members made so far are released with the object's members.
    if (!cvToLin || !linToCv || !rgbToXyz || !xyzToRgb)
        throw RS::Exception::MetalException("Failed to allocate camera model buffer\n");
}

MetalSpline::MetalSpline(const std::shared_ptr<MTLDevice>& device, const math::constrained_cubic_spline<double>& spline)
    : RefCountedMemObject(kGpuObjectExpiryDelay) {
    makePointBuffer(device, pointPairs(spline.points()), MTLResourceStorageModeShared);
}

MetalSpline::MetalSpline(const std::shared_ptr<MTLDevice>& device, const math::pchip_spline<float>& spline)
    : RefCountedMemObject(kGpuObjectExpiryDelay) {
    makePointBuffer(device, pointPairs(spline.points()), MTLResourceStorageModeManaged);
}

// Unlike the other two overloads, which store the spline's own points, this one stores an evenly
// spaced resampling of the curve.
MetalSpline::MetalSpline(const std::shared_ptr<MTLDevice>& device, const math::pchip_spline<double>& spline)
    : RefCountedMemObject(kGpuObjectExpiryDelay) {
    std::vector<math::vector2<double>> samples;
    const std::vector<math::vector2<double>>& points = spline.points();
    if (!points.empty()) {
        const double first = points.front().x;
        const double last = points.back().x;
        samples.reserve(kSampledPoints);
        for (std::uint32_t i = 0; i < kSampledPoints; ++i) {
            // Runs from the first point at i = 0 to the last at i = kSampledPoints - 1. The
            // product is a double before the division, so no fraction is lost to integer
            // arithmetic.
            const double x = first + (last - first) * i / (kSampledPoints - 1);
            samples.push_back(spline.evaluate(static_cast<float>(x)));
        }
    }
    makePointBuffer(device, pointPairs(samples), MTLResourceStorageModeManaged);
}

void MetalSpline::makePointBuffer(const std::shared_ptr<MTLDevice>& device, const std::vector<float>& pairs,
                                  MTLResourceOptions options) {
    // Set from the same pairs that fill the buffer, which keeps count and contents in step.
    len = static_cast<std::uint32_t>(pairs.size() / 2);
    buffer = makeBuffer(device, pairs.data(), 8 * NSUInteger(len), options);
    if (!buffer) throw RS::Exception::MetalException("Failed to allocate spline buffer\n");
}
