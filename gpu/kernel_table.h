#pragma once
// Every compute kernel, declared once: its fixed id, its function name (the C symbol the kernel
// library exports it under, and the name the compute layer looks it up by), the name a failed
// pipeline creation logs, and its footprint in the kernel library (see kernel_abi.h). Id 22 is
// not used.
//
// The kernel library exports each kernel with HV_EXPORT_KERNEL on its name here and derives its
// footprint table from this list; the render derives the kernel ids and the pipeline table.
//
// Footprints: every image kernel reads texture 0 and writes texture 1 at the pixel it works on,
// even where the two are different textures (the copies in and out of the working texture, the
// format conversions); the tables, curves, matrices and cubes they also bind are only read. The
// histogram reduction reads the pixels of its own rows and writes the reduced texels that sample
// them into its buffer. The read-backs write buffer 0 row by row. The cube composition works on
// an image held in a buffer that it reads and writes, so it runs step by step.

#include <array>

#include "platform/compute/kernel_abi.h"

// X(id, function, failureName, footprint): footprint is PIXEL, ROW_LOCAL or OTHER (HV_FOOTPRINT_*).
#define HV_KERNELS(X)                                                                   \
    X(0, Apply1dLUT, Apply1dLUT, PIXEL)                                                 \
    X(1, Apply2dLUT, Apply2dLUT, PIXEL)                                                 \
    X(2, Apply3dLUT, Apply3dLUT, PIXEL)                                                 \
    X(3, Apply3dLUTBuffers, Apply3dLUTBuffers, OTHER)                                   \
    X(4, CopyTexture, CopyTexture, PIXEL)                                               \
    X(5, CopyTextureToBuffer32bit, CopyTextureToBuffer32bit, ROW_LOCAL)                 \
    X(6, CopyTextureToBuffer16bit, CopyTextureToBuffer16bit, ROW_LOCAL)                 \
    X(7, Swizzle, Swizzle, PIXEL)                                                       \
    X(8, ApplySaturation, ApplySaturation, PIXEL)                                       \
    X(9, ApplyHSLCurves, ApplyHSLCurves, PIXEL)                                         \
    X(10, FullToLimitedConversion, FullToLimitedConversion, PIXEL)                      \
    X(11, LimitedToFullConversion, LimitedToFullConversion, PIXEL)                      \
    X(12, ApplyTransferFunction, ApplyTransferFunction, PIXEL)                          \
    X(13, ApplyExposure, ApplyExposure, PIXEL)                                          \
    X(14, Apply4x4Matrix, Apply4x4Matrix, PIXEL)                                        \
    X(15, ApplyWhiteBalance, ApplyWhiteBalance, PIXEL)                                  \
    X(16, ApplyYRGBCurve, ApplyYRGBCurve, PIXEL)                                        \
    X(17, ApplyRGBCurves, ApplyRGBCurves, PIXEL)                                        \
    X(18, ApplyColorWheels, ApplyColorWheels, PIXEL)                                    \
    X(19, ApplyLiftGammaGain, ApplyLiftGammaGain, PIXEL)                                \
    X(20, ApplyLevels, ApplyLevels, PIXEL)                                              \
    X(21, ResizeForHistogram, ResizeForHistogram, ROW_LOCAL)                            \
    X(23, ApplyMiddleGreyFalseColor, ApplyMiddleGreyFalseColor, PIXEL)                  \
    X(24, ApplySkinToneFalseColor, ApplySkinToneFalseColor, PIXEL)                      \
    X(25, ApplyTempFalseColor, ApplyTempFalseColor, PIXEL)                              \
    X(26, ApplyTintFalseColor, ApplyTintFalseColor, PIXEL)                              \
    X(27, ApplyColorManagementConversionFromFCP, ApplyColorManagementConversion, PIXEL) \
    X(28, ApplyColorManagementConversionToFCP, ApplyColorManagementConversion, PIXEL)   \
    X(29, ApplyViewTransform, ApplyViewTransform, PIXEL)

// The id of each kernel: kApplyLevels, kCopyTexture, ...
enum KernelId : unsigned {
#define HV_KERNEL_ID(id, function, failureName, footprint) k##function = id,
    HV_KERNELS(HV_KERNEL_ID)
#undef HV_KERNEL_ID
};

struct KernelTableEntry {
    unsigned id;
    const char* function;     // the name in the kernel library
    const char* failureName;  // the name that a failed pipeline creation logs
};

inline constexpr std::array kKernelTable{
#define HV_KERNEL_ENTRY(id, function, failureName, footprint) KernelTableEntry{id, #function, #failureName},
    HV_KERNELS(HV_KERNEL_ENTRY)
#undef HV_KERNEL_ENTRY
};

// The entry of a kernel id, or null for an id that the table lacks.
constexpr const KernelTableEntry* kernelTableEntry(unsigned id) {
    for (const auto& e : kKernelTable)
        if (e.id == id) return &e;
    return nullptr;
}
