// How far each kernel's reads and writes reach (see kernel_abi.h), read by the compute layer to
// decide whether a command buffer may run band by band. A kernel missing here runs step by step.
//
// Every image kernel reads texture 0 and writes texture 1 at the pixel it works on, even where
// the two are different textures (the copies in and out of the working texture, the format
// conversions); the tables, curves, matrices and cubes they also bind are only read. The
// histogram reduction reads the pixels of its own rows and writes the reduced texels that sample
// them into its buffer. The read-backs write buffer 0 row by row. The cube composition works on an
// image held in a buffer that it reads and writes, so it declares nothing.

#include "platform/compute/kernel_abi.h"

extern "C" __attribute__((visibility("default"))) const hv_kernel_footprint hv_kernel_footprints[] = {
    {"Apply1dLUT", HV_FOOTPRINT_PIXEL},
    {"Apply2dLUT", HV_FOOTPRINT_PIXEL},
    {"Apply3dLUT", HV_FOOTPRINT_PIXEL},
    {"Apply3dLUTBuffers", HV_FOOTPRINT_OTHER},
    {"CopyTexture", HV_FOOTPRINT_PIXEL},
    {"CopyTextureToBuffer32bit", HV_FOOTPRINT_ROW_LOCAL},
    {"CopyTextureToBuffer16bit", HV_FOOTPRINT_ROW_LOCAL},
    {"Swizzle", HV_FOOTPRINT_PIXEL},
    {"ApplySaturation", HV_FOOTPRINT_PIXEL},
    {"ApplyHSLCurves", HV_FOOTPRINT_PIXEL},
    {"FullToLimitedConversion", HV_FOOTPRINT_PIXEL},
    {"LimitedToFullConversion", HV_FOOTPRINT_PIXEL},
    {"ApplyTransferFunction", HV_FOOTPRINT_PIXEL},
    {"ApplyExposure", HV_FOOTPRINT_PIXEL},
    {"Apply4x4Matrix", HV_FOOTPRINT_PIXEL},
    {"ApplyWhiteBalance", HV_FOOTPRINT_PIXEL},
    {"ApplyYRGBCurve", HV_FOOTPRINT_PIXEL},
    {"ApplyRGBCurves", HV_FOOTPRINT_PIXEL},
    {"ApplyColorWheels", HV_FOOTPRINT_PIXEL},
    {"ApplyLiftGammaGain", HV_FOOTPRINT_PIXEL},
    {"ApplyLevels", HV_FOOTPRINT_PIXEL},
    {"ResizeForHistogram", HV_FOOTPRINT_ROW_LOCAL},
    {"ApplyMiddleGreyFalseColor", HV_FOOTPRINT_PIXEL},
    {"ApplySkinToneFalseColor", HV_FOOTPRINT_PIXEL},
    {"ApplyTempFalseColor", HV_FOOTPRINT_PIXEL},
    {"ApplyTintFalseColor", HV_FOOTPRINT_PIXEL},
    {"ApplyColorManagementConversionFromFCP", HV_FOOTPRINT_PIXEL},
    {"ApplyColorManagementConversionToFCP", HV_FOOTPRINT_PIXEL},
    {"ApplyViewTransform", HV_FOOTPRINT_PIXEL},
    {nullptr, HV_FOOTPRINT_OTHER},
};
