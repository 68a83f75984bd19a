// The colour-management kernels: conversions between two encodings (k27 from the host's
// space, k28 back to it) and the output transform for HDR and wide-gamut projects (k29). They
// use the system's own colour tables and its transfer curves through the curve tables built
// from them (within CurveTable::kBoundSteps floats of each curve function).

#include "kernels/colour_lookup.h"
#include "kernels/colour_vectors.h"
#include "kernels/curve_spline.h"
#include "kernels/kernel_support.h"

namespace {

using namespace hvk;
using math::vector3;

// k27, k28: decode with the curve of `fromTransfer`, convert primaries through XYZ (the
// xyz-to-rgb matrix of `toGamut` times the rgb-to-xyz matrix of `fromGamut`), encode with the
// curve of `toTransfer`. The same encoding on both sides is the identity; the same colour space
// skips the matrix.
struct ColorConversionKernel : PointwiseKernel<ColorConversionKernel> {
    const CurveTable* decode = nullptr;
    const CurveTable* encode = nullptr;
    math::matrix4<float> M = math::matrix4<float>::identity();
    bool convertPrimaries = false;
    bool identity = false;

    explicit ColorConversionKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto p = block<ColorConversionParams>(d, 0);
        decode = &decoder(p.fromTransfer);
        encode = &encoder(p.toTransfer);
        const auto& from = rgb_to_xyz(p.fromGamut);
        const auto& to = xyz_to_rgb(p.toGamut);
        convertPrimaries = p.fromGamut != p.toGamut;
        M = to;
        M *= from;
        identity = !convertPrimaries && p.fromTransfer == p.toTransfer;
    }
    void apply(float* p, uint32_t n) const {
        if (identity) return;
        uint32_t done = 0;
#ifdef __AVX2__
        done = apply_sixteens(p, n);
#endif
        for_each_colour(p + 4 * done, n - done, [this](auto& r, auto& g, auto& b) {
            (*decode)(r, g, b);
            if (convertPrimaries) multiply_rgb(M.m, r, g, b);
            (*encode)(r, g, b);
        });
    }

#ifdef __AVX2__
    // Sixteen pixels at a time, as two blocks of eight taken through each step together so that
    // the processor overlaps the six lookups of a curve; the same operations on every value as
    // the walk above. Returns how many pixels it did.
    uint32_t apply_sixteens(float* p, uint32_t n) const {
        uint32_t i = 0;
        for (; i + 16 <= n; i += 16) {
            float* q = p + 4 * i;
            __m256 v[8];
            for (int k = 0; k < 8; ++k) v[k] = _mm256_loadu_ps(q + 8 * k);
            transpose_halves(v[0], v[1], v[2], v[3]);
            transpose_halves(v[4], v[5], v[6], v[7]);
            __m256 rgb[6] = {v[0], v[1], v[2], v[4], v[5], v[6]};
            decode->evaluate(rgb);
            if (convertPrimaries)
                for (int block = 0; block < 2; ++block) {
                    f8 r = rgb[3 * block], g = rgb[3 * block + 1], b = rgb[3 * block + 2];
                    multiply_rgb(M.m, r, g, b);
                    rgb[3 * block] = r.v, rgb[3 * block + 1] = g.v, rgb[3 * block + 2] = b.v;
                }
            encode->evaluate(rgb);
            v[0] = rgb[0], v[1] = rgb[1], v[2] = rgb[2], v[4] = rgb[3], v[5] = rgb[4], v[6] = rgb[5];
            transpose_halves(v[0], v[1], v[2], v[3]);
            transpose_halves(v[4], v[5], v[6], v[7]);
            for (int k = 0; k < 8; ++k) _mm256_storeu_ps(q + 8 * k, v[k]);
        }
        return i;
    }
#endif
};

// k29: decode the camera's code values with its cv_to_lin curve (buffer 1), to XYZ with its
// rgb_to_xyz matrix (buffer 2), adapt to the output white with V (buffer 3), into the output
// colour space and encode with the output transfer curve.
struct ViewTransformKernel : PointwiseKernel<ViewTransformKernel> {
    std::shared_ptr<const math::linear_spline_evaluator> curve;
    math::matrix4<float> M;
    const CurveTable* encode = nullptr;

    explicit ViewTransformKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto p = block<ViewTransformParams>(d, 0);
        curve = shared_camera_curve(points(d, 1, p.count));
        const auto toXyz = to_matrix4(matrix(d, 2));
        const auto adapt = to_matrix4(matrix(d, 3));
        M = xyz_to_rgb(p.outputGamut);
        M *= adapt;
        M *= toXyz;
        encode = &encoder(p.outputTransfer);
    }
    void apply(float* p, uint32_t n) const {
        curve->evaluate_rgb(p, n);
        for_each_colour(p, n, [this](auto& r, auto& g, auto& b) {
            multiply_rgb(M.m, r, g, b);
            (*encode)(r, g, b);
        });
    }
};

}  // namespace

HV_EXPORT_KERNEL(ApplyColorManagementConversionFromFCP, ColorConversionKernel)
HV_EXPORT_KERNEL(ApplyColorManagementConversionToFCP, ColorConversionKernel)
HV_EXPORT_KERNEL(ApplyViewTransform, ViewTransformKernel)
