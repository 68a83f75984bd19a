#pragma once
// The ids of the effect's parameters, as the host knows them. The ids are fixed by the creation
// code (there is no parameter 14, nor 39); every part of the system names a parameter by them.

#include <cstdint>

enum HuevistaParameterID : std::uint32_t {
    kParamLogo = 1,          // carries the inspector view; holds the version value
    kParamShowWindow = 2,    // push button that opens the control window
    kParamSourceCamera = 3,  // camera profile id; below 2 means no camera
    kParamSourceRange = 4,   // toggle: source is full range
    kParamTargetCamera = 5,
    kParamTargetRange = 6,
    kParamExposure = 7,  // stops
    kParamTemperature = 8,
    kParamTint = 9,
    kParamCSTOnly = 10,  // colour-space conversion instead of the camera-matching LUT
    kParamOutputTransform = 11,
    kParamFalseColorType = 12,  // -1 none, 0 exposure displays, 1 white-balance displays
    kParamFalseColorIndex = 13,
    kParamCCShadHue = 15,  // colour wheels: hue in radians, amount 0..1
    kParamCCShadAmount = 16,
    kParamCCMidsHue = 17,
    kParamCCMidsAmount = 18,
    kParamCCHighsHue = 19,
    kParamCCHighsAmount = 20,
    kParamLift = 21,
    kParamGamma = 22,
    kParamGain = 23,
    kParamSaturation = 24,  // 100 is neutral
    kParamBlackPoint = 25,
    kParamMidPoint = 26,
    kParamWhitePoint = 27,
    kParamYRGBCurve = 28,  // 28..31 master, red, green, blue curves (FxCurve)
    kParamRedCurve = 29,
    kParamGreenCurve = 30,
    kParamBlueCurve = 31,
    kParamHueCurve = 32,  // 32..34 hue, saturation, lightness curves over hue (FxCurve)
    kParamSatCurve = 33,
    kParamLightCurve = 34,
    kParamUICameraParams = 35,  // 35..38 hold the version value only
    kParamUICCParams = 36,
    kParamUILGGParams = 37,
    kParamUILevelsParams = 38,
    kParamExportLUT = 40,          // popup: choosing a size exports a LUT
    kParamProjectColorSpace = 41,  // 0 Rec.709, 1 Rec.2100 HLG, 2 Rec.2100 PQ, 3 Rec.2020
};
