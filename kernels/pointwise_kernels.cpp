// Kernels that change each pixel by a fixed formula: range conversions, exposure, matrices,
// white balance, saturation.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"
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
        for (uint32_t i = 0; i < n; ++i) {
            p[4 * i + 0] = p[4 * i + 0] * s + o;
            p[4 * i + 1] = p[4 * i + 1] * s + o;
            p[4 * i + 2] = p[4 * i + 2] * s + o;
        }
    }
};

// k11: legal-range code values back to full range, (v - 64/1023) * 1023/876.
struct LimitedToFullKernel : PointwiseKernel<LimitedToFullKernel> {
    using PointwiseKernel::PointwiseKernel;
    void apply(float* p, uint32_t n) const {
        const float s = float(1.0 / kLegalScale), o = float(kLegalOffset);
        for (uint32_t i = 0; i < n; ++i) {
            p[4 * i + 0] = (p[4 * i + 0] - o) * s;
            p[4 * i + 1] = (p[4 * i + 1] - o) * s;
            p[4 * i + 2] = (p[4 * i + 2] - o) * s;
        }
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
        if (clip) {
            for (uint32_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c) {
                    const float v = p[4 * i + c] * gain;
                    p[4 * i + c] = v > clipLevel ? clipLevel : v;
                }
        } else {
            for (uint32_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c) p[4 * i + c] *= gain;
        }
    }
};

// The 3x3 block of a matrix applied to (r, g, b) as a column vector, each row summed left to
// right in single precision, as the CPU's matrix-vector product does.
inline void apply_matrix(const Matrix& M, float* p, uint32_t n) {
    const float* m = M.m;
    for (uint32_t i = 0; i < n; ++i) {
        const float r = p[4 * i], g = p[4 * i + 1], b = p[4 * i + 2];
        p[4 * i + 0] = m[0] * r + m[1] * g + m[2] * b;
        p[4 * i + 1] = m[4] * r + m[5] * g + m[6] * b;
        p[4 * i + 2] = m[8] * r + m[9] * g + m[10] * b;
    }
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
    explicit SaturationKernel(const hv_dispatch& d) : PointwiseKernel(d), k(block<SaturationParams>(d, 0).saturation - 1.0f) {}
    void apply(float* p, uint32_t n) const {
        for (uint32_t i = 0; i < n; ++i) {
            const float r = p[4 * i], g = p[4 * i + 1], b = p[4 * i + 2];
            const float y = kLumaR * r + kLumaG * g + kLumaB * b;
            p[4 * i + 0] = r + k * (r - y);
            p[4 * i + 1] = g + k * (g - y);
            p[4 * i + 2] = b + k * (b - y);
        }
    }
};

}  // namespace

HV_EXPORT_KERNEL(FullToLimitedConversion, FullToLimitedKernel)
HV_EXPORT_KERNEL(LimitedToFullConversion, LimitedToFullKernel)
HV_EXPORT_KERNEL(ApplyExposure, ExposureKernel)
HV_EXPORT_KERNEL(Apply4x4Matrix, MatrixKernel)
HV_EXPORT_KERNEL(ApplyWhiteBalance, WhiteBalanceKernel)
HV_EXPORT_KERNEL(ApplySaturation, SaturationKernel)
