#pragma once
// The GPU resource objects: each owns its textures or buffers and carries the counting of
// RefCountedMemObject. The GPU object cache keeps Metal3dLUT, MetalMatrix and MetalColorSpaceModel;
// the kernel chain makes MetalMatrix and MetalSpline for one frame. A resource that cannot be made
// throws RS::Exception::MetalException, so no object ever holds a missing texture or buffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "camera_profiles/camera_pack.h"
#include "gpu/ref_counted_mem_object.h"
#include "maths/constrained_cubic_spline.h"
#include "maths/pchip_spline.h"
#include "platform/compute/metal.h"

// A size^3 RGBA 32-bit float 3D texture, shader read, left unfilled. Texel (r, g, b) at x = r,
// y = g, z = b.
class Metal3dLUT final : public RefCountedMemObject {
public:
    Metal3dLUT(const std::shared_ptr<MTLDevice>& device, unsigned size);
    // Check-out, then the texture.
    std::shared_ptr<MTLTexture> getTex() {
        checkOut();
        return texture;
    }
    // Fills the whole cube from an array with red fastest, 16 bytes per texel.
    void upload(const float* rgba);

    std::shared_ptr<MTLTexture> texture;
};

// A width x 1 RGBA 32-bit float 2D texture, shader read.
class Metal2dLUT final : public RefCountedMemObject {
public:
    Metal2dLUT(const std::shared_ptr<MTLDevice>& device, unsigned width);
    std::shared_ptr<MTLTexture> getTex() {
        checkOut();
        return texture;
    }
    std::shared_ptr<MTLTexture> texture;
};

// A width x 1 R 32-bit float 2D texture, shader read.
class Metal1dLUT final : public RefCountedMemObject {
public:
    Metal1dLUT(const std::shared_ptr<MTLDevice>& device, unsigned width);
    std::shared_ptr<MTLTexture> getTex() {
        checkOut();
        return texture;
    }
    std::shared_ptr<MTLTexture> texture;
};

// One 64-byte buffer: the sixteen floats of a math::matrix4<float>, row by row.
class MetalMatrix final : public RefCountedMemObject {
public:
    MetalMatrix(const std::shared_ptr<MTLDevice>& device, const float* values);
    const std::shared_ptr<MTLBuffer>& getBuffer() const { return buffer; }

    std::shared_ptr<MTLBuffer> buffer;
};

// A camera pack's two curves as (x, y) float point tables and its two colour matrices.
class MetalColorSpaceModel final : public RefCountedMemObject {
public:
    MetalColorSpaceModel(const std::shared_ptr<MTLDevice>& device, const std::shared_ptr<camerapack::pack>& pack);

    const std::shared_ptr<MTLBuffer>& getCvToLinBuffer() const { return cvToLin; }
    const std::shared_ptr<MTLBuffer>& getLinToCvBuffer() const { return linToCv; }
    const std::shared_ptr<MTLBuffer>& getRGBToXYZBuffer() const { return rgbToXyz; }
    const std::shared_ptr<MTLBuffer>& getXYZToRGBBuffer() const { return xyzToRgb; }
    std::uint32_t getCvToLinLen() const { return cvToLinCount; }
    std::uint32_t getLinToCvLen() const { return linToCvCount; }

    std::shared_ptr<MTLBuffer> cvToLin;
    std::uint32_t cvToLinCount = 0;
    std::shared_ptr<MTLBuffer> linToCv;
    std::uint32_t linToCvCount = 0;
    std::shared_ptr<MTLBuffer> rgbToXyz;
    std::shared_ptr<MTLBuffer> xyzToRgb;
};

// A curve's control points as (x, y) floats for the curve kernels.
class MetalSpline final : public RefCountedMemObject {
public:
    // The spline's own points; shared storage.
    MetalSpline(const std::shared_ptr<MTLDevice>& device, const math::constrained_cubic_spline<double>& spline);
    // The single-precision cubic's own points, unchanged; managed storage.
    MetalSpline(const std::shared_ptr<MTLDevice>& device, const math::pchip_spline<float>& spline);
    // The curve sampled at kSampledPoints x evenly spaced from its first to its last control point
    // (each sample the pair the spline's evaluation gives); managed storage. A spline without
    // points gives no samples.
    MetalSpline(const std::shared_ptr<MTLDevice>& device, const math::pchip_spline<double>& spline);

    static constexpr std::uint32_t kSampledPoints = 256;

    const std::shared_ptr<MTLBuffer>& getBuffer() const { return buffer; }
    const std::shared_ptr<MTLBuffer>& getDerivativeBuffer() const { return derivativeBuffer; }  // never made
    std::uint32_t getLen() const { return len; }

    std::shared_ptr<MTLBuffer> buffer;
    std::shared_ptr<MTLBuffer> derivativeBuffer;
    std::uint32_t len = 0;

private:
    // buffer = the (x, y) pairs, len = their number; throws when the buffer cannot be made.
    void makePointBuffer(const std::shared_ptr<MTLDevice>& device, const std::vector<float>& pairs,
                         MTLResourceOptions options);
};
