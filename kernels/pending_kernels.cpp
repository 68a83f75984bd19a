// Kernels whose colour science is not in the library yet refuse every dispatch, so the
// kernel table is complete and a dispatch of one of them fails its command buffer clearly.

#include "kernels/kernel_support.h"

namespace {

struct PendingKernel {
    explicit PendingKernel(const hv_dispatch&) { throw hvk::Refusal("kernel not available in this build"); }
    void run(const hv_dispatch&, const hv_group_range&) const {}
};

}  // namespace

HV_EXPORT_KERNEL(ApplyHSLCurves, PendingKernel)
HV_EXPORT_KERNEL(ApplyTransferFunction, PendingKernel)
HV_EXPORT_KERNEL(ApplyYRGBCurve, PendingKernel)
HV_EXPORT_KERNEL(ApplyRGBCurves, PendingKernel)
HV_EXPORT_KERNEL(ApplyMiddleGreyFalseColor, PendingKernel)
HV_EXPORT_KERNEL(ApplySkinToneFalseColor, PendingKernel)
HV_EXPORT_KERNEL(ApplyTempFalseColor, PendingKernel)
HV_EXPORT_KERNEL(ApplyTintFalseColor, PendingKernel)
HV_EXPORT_KERNEL(ApplyColorManagementConversionFromFCP, PendingKernel)
HV_EXPORT_KERNEL(ApplyColorManagementConversionToFCP, PendingKernel)
HV_EXPORT_KERNEL(ApplyViewTransform, PendingKernel)
