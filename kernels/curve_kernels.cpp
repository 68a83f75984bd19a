// The per-channel curve kernels: the camera curves (k12, piecewise linear) and the master and
// RGB curves (k16, k17, constrained cubic). Each evaluates the system's own spline prepared once
// per dispatch, a run of pixels at a time through its batch methods, so the results equal the
// CPU's bit for bit.

#include "kernels/curve_spline.h"
#include "kernels/kernel_support.h"

namespace {

using namespace hvk;

// k12: buffer 0 CurveParams {count}, buffer 1 the points; the curve applied to red, green, blue.
struct TransferFunctionKernel : PointwiseKernel<TransferFunctionKernel> {
    std::shared_ptr<const math::linear_spline_evaluator> curve;
    explicit TransferFunctionKernel(const hv_dispatch& d)
        : PointwiseKernel(d), curve(shared_camera_curve(points(d, 1, block<CurveParams>(d, 0).count))) {}
    void apply(float* p, uint32_t n) const { curve->evaluate_rgb(p, n); }
};

// k16: buffer 0 CurveParams {count}, buffer 1 the points; the master curve on every channel.
struct YRGBCurveKernel : PointwiseKernel<YRGBCurveKernel> {
    math::constrained_cubic_evaluator curve;
    explicit YRGBCurveKernel(const hv_dispatch& d)
        : PointwiseKernel(d), curve(tool_curve(points(d, 1, block<CurveParams>(d, 0).count))) {}
    void apply(float* p, uint32_t n) const { curve.evaluate_rgb(p, n); }
};

// k17: buffer 0 CurveCountParams, buffers 1, 2, 3 the red, green and blue curves.
struct RGBCurvesKernel : PointwiseKernel<RGBCurvesKernel> {
    math::constrained_cubic_evaluator curves[3];
    explicit RGBCurvesKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto counts = block<CurveCountParams>(d, 0);
        curves[0] = tool_curve(points(d, 1, counts.first));
        curves[1] = tool_curve(points(d, 2, counts.second));
        curves[2] = tool_curve(points(d, 3, counts.third));
    }
    void apply(float* p, uint32_t n) const {
        math::constrained_cubic_evaluator::evaluate_rgb(curves[0], curves[1], curves[2], p, n);
    }
};

}  // namespace

HV_EXPORT_KERNEL(ApplyTransferFunction, TransferFunctionKernel)
HV_EXPORT_KERNEL(ApplyYRGBCurve, YRGBCurveKernel)
HV_EXPORT_KERNEL(ApplyRGBCurves, RGBCurvesKernel)
