#pragma once
// The table of compute kernels: every kernel is known by a fixed id and found in the kernel
// library by its function name. Id 22 is not used.

#include <array>
#include <cstddef>

struct KernelTableEntry {
    unsigned id;
    const char* function;     // the name in the kernel library
    const char* failureName;  // the name that a failed pipeline creation logs
};

inline constexpr std::array<KernelTableEntry, 29> kKernelTable{{
    {0, "Apply1dLUT", "Apply1dLUT"},
    {1, "Apply2dLUT", "Apply2dLUT"},
    {2, "Apply3dLUT", "Apply3dLUT"},
    {3, "Apply3dLUTBuffers", "Apply3dLUTBuffers"},
    {4, "CopyTexture", "CopyTexture"},
    {5, "CopyTextureToBuffer32bit", "CopyTextureToBuffer32bit"},
    {6, "CopyTextureToBuffer16bit", "CopyTextureToBuffer16bit"},
    {7, "Swizzle", "Swizzle"},
    {8, "ApplySaturation", "ApplySaturation"},
    {9, "ApplyHSLCurves", "ApplyHSLCurves"},
    {10, "FullToLimitedConversion", "FullToLimitedConversion"},
    {11, "LimitedToFullConversion", "LimitedToFullConversion"},
    {12, "ApplyTransferFunction", "ApplyTransferFunction"},
    {13, "ApplyExposure", "ApplyExposure"},
    {14, "Apply4x4Matrix", "Apply4x4Matrix"},
    {15, "ApplyWhiteBalance", "ApplyWhiteBalance"},
    {16, "ApplyYRGBCurve", "ApplyYRGBCurve"},
    {17, "ApplyRGBCurves", "ApplyRGBCurves"},
    {18, "ApplyColorWheels", "ApplyColorWheels"},
    {19, "ApplyLiftGammaGain", "ApplyLiftGammaGain"},
    {20, "ApplyLevels", "ApplyLevels"},
    {21, "ResizeForHistogram", "ResizeForHistogram"},
    {23, "ApplyMiddleGreyFalseColor", "ApplyMiddleGreyFalseColor"},
    {24, "ApplySkinToneFalseColor", "ApplySkinToneFalseColor"},
    {25, "ApplyTempFalseColor", "ApplyTempFalseColor"},
    {26, "ApplyTintFalseColor", "ApplyTintFalseColor"},
    {27, "ApplyColorManagementConversionFromFCP", "ApplyColorManagementConversion"},
    {28, "ApplyColorManagementConversionToFCP", "ApplyColorManagementConversion"},
    {29, "ApplyViewTransform", "ApplyViewTransform"},
}};

// The entry of a kernel id, or null for an id that the table lacks.
constexpr const KernelTableEntry* kernelTableEntry(unsigned id) {
    for (const auto& e : kKernelTable)
        if (e.id == id) return &e;
    return nullptr;
}
