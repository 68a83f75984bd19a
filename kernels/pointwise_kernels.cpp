// Kernels that change each pixel by a fixed formula: range conversions, exposure, matrices,
// white balance, saturation.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"
#include "kernels/colour_vectors.h"
#include "kernels/kernel_support.h"

namespace {

using namespace hvk;

// Legal range: code 64 reads 0 and code 940 reads 1 (of 1023), with the constants of the
// transfer curves' own range step.
constexpr double kLegalScale = colorscience::gamma::legal_scale;
constexpr double kLegalOffset = colorscience::gamma::legal_offset;

// k10: full-range code values into legal range, v * 876/1023 + 64/1023.
struct FullToLimitedKernel : PointwiseKernel<FullToLimitedKernel> {
    using PointwiseKernel::PointwiseKernel;
    void apply(float* p, uint32_t n) const {
        const float s = float(kLegalScale), o = float(kLegalOffset);
        for_each_colour(p, n, [=](auto& r, auto& g, auto& b) {
            r = r * s + o;
            g = g * s + o;
            b = b * s + o;
        });
    }
};

// k11: legal-range code values back to full range, (v - 64/1023) * 1023/876.
struct LimitedToFullKernel : PointwiseKernel<LimitedToFullKernel> {
    using PointwiseKernel::PointwiseKernel;
    void apply(float* p, uint32_t n) const {
        const float s = float(1.0 / kLegalScale), o = float(kLegalOffset);
        for_each_colour(p, n, [=](auto& r, auto& g, auto& b) {
            r = (r - o) * s;
            g = (g - o) * s;
            b = (b - o) * s;
        });
    }
};

// k13: linear values times 2^exposure; with clip set, no result above the clip level.
struct ExposureKernel : PointwiseKernel<ExposureKernel> {
    float gain;
    bool clip;
    float clipLevel;
    explicit ExposureKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto p = block<ExposureParams>(d, 0);
        gain = static_cast<float>(std::exp2(double(p.exposure)));
        clip = p.clip != 0;
        clipLevel = p.clipLevel;
    }
    void apply(float* p, uint32_t n) const {
        const float k = gain, level = clipLevel;
        if (clip) {
            for_each_colour(p, n, [=](auto& r, auto& g, auto& b) {
                r = clamp_above(r * k, level);
                g = clamp_above(g * k, level);
                b = clamp_above(b * k, level);
            });
        } else {
            for_each_colour(p, n, [=](auto& r, auto& g, auto& b) {
                r *= k;
                g *= k;
                b *= k;
            });
        }
    }
};

// The 3x3 block of a matrix applied to (r, g, b) as a column vector, each row summed left to
// right in single precision, as the CPU's matrix-vector product does.
inline void apply_matrix(const Matrix& M, float* p, uint32_t n) {
    const Matrix m = M;
    for_each_colour(p, n, [&m](auto& r, auto& g, auto& b) { multiply_rgb(m.m, r, g, b); });
}

// k14: each pixel times the matrix in buffer 0.
struct MatrixKernel : PointwiseKernel<MatrixKernel> {
    Matrix M;
    explicit MatrixKernel(const hv_dispatch& d) : PointwiseKernel(d), M(matrix(d, 0)) {}
    void apply(float* p, uint32_t n) const { apply_matrix(M, p, n); }
};

// k15: pixels in XYZ times the white-balance matrix (an XYZ-to-XYZ adaptation) in buffer 2,
// left in XYZ. Buffers 0 and 1 (the camera's RGB-to-XYZ and XYZ-to-RGB matrices) are bound
// by the chain but not needed for this.
struct WhiteBalanceKernel : PointwiseKernel<WhiteBalanceKernel> {
    Matrix W;
    explicit WhiteBalanceKernel(const hv_dispatch& d) : PointwiseKernel(d), W(matrix(d, 2)) {}
    void apply(float* p, uint32_t n) const { apply_matrix(W, p, n); }
};

// k8: c + (s - 1)(c - Y) per channel, Y the Rec.709 luma; 1 is neutral, 0 grey.
struct SaturationKernel : PointwiseKernel<SaturationKernel> {
    float k;
    explicit SaturationKernel(const hv_dispatch& d)
        : PointwiseKernel(d), k(block<SaturationParams>(d, 0).saturation - 1.0f) {}
    void apply(float* p, uint32_t n) const {
        const float s = k;
        for_each_colour(p, n, [=](auto& r, auto& g, auto& b) {
            const auto y = kLumaR * r + kLumaG * g + kLumaB * b;
            r = r + s * (r - y);
            g = g + s * (g - y);
            b = b + s * (b - y);
        });
    }
};

}  // namespace

HV_EXPORT_KERNEL(FullToLimitedConversion, FullToLimitedKernel)
HV_EXPORT_KERNEL(LimitedToFullConversion, LimitedToFullKernel)
HV_EXPORT_KERNEL(ApplyExposure, ExposureKernel)
HV_EXPORT_KERNEL(Apply4x4Matrix, MatrixKernel)
HV_EXPORT_KERNEL(ApplyWhiteBalance, WhiteBalanceKernel)
HV_EXPORT_KERNEL(ApplySaturation, SaturationKernel)
