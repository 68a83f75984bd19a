#pragma once
// The plug-in state of one frame: every parameter value the render needs, already reduced to the
// decisions the kernel chain takes (which packs are present, which tools and conversions run,
// whether exposure is applied before or after the camera match).
//
// The record is copied byte for byte into the host's plug-in state and back, so it is one flat,
// pointer-free block. Every flag is a uint8_t holding 0 or 1: a flag read back from raw bytes is
// tested as "non-zero", never reinterpreted as a C++ bool (whose other byte values are undefined).

#include <cstdint>
#include <type_traits>

#include "state_record/grading_values.h"

struct HuevistaData {
    std::int32_t width;            // destination tile width (N x N for an exported cube of N points)
    std::int32_t height;           // destination tile height (N for a cube)
    std::uint8_t histogramWanted;  // this render produces the histogram (set by the render)
    std::uint64_t pixelFormat;     // 80 BGRA8Unorm, 115 RGBA16Float, 125 RGBA32Float
    std::uint8_t lutRender;        // grade the destination in place (LUT export): no copy in or out
    std::int32_t sourceCameraID;   // parameter 3; 1 when no pack is used
    std::int32_t targetCameraID;   // parameter 5; 1 when no pack is used
    std::int32_t sourceRange;      // parameter 4 as a data range: 0 full (switch on), 1 legal
    std::int32_t targetRange;      // parameter 6 likewise: the range wanted at the output
    std::uint8_t sourcePackLoaded;
    std::uint8_t targetPackLoaded;
    std::int32_t sourceDataRange;  // colorscience::data_range::type of the source pack; 2 when none
    std::int32_t targetDataRange;
    std::int32_t hostGamut;  // 15 (Rec.2020) for a wide-gamut host project, else 12 (Rec.709)
    std::uint8_t sourceRangeConvert;
    std::uint8_t targetRangeConvert;
    std::uint8_t exposureOn;
    std::uint8_t exposureBeforeMatch;  // in the source's linear light, before the camera match
    double exposure;                   // stops
    std::uint8_t whiteBalanceOn;
    double temperature;
    double tint;
    std::uint8_t cameraMatchOn;      // through the camera-matching 3D LUT
    std::uint8_t outputTransformOn;  // view LUT (Rec.709 project) or output transform
    std::int32_t projectColorSpace;  // parameter 41: 0 Rec.709, 1 Rec.2100 HLG, 2 Rec.2100 PQ, 3 Rec.2020
    std::uint8_t falseColorOn;
    std::int32_t falseColorType;   // -1 none, 0 exposure displays, 1 white-balance displays
    std::int32_t falseColorIndex;  // which false-colour kernel
    std::uint8_t lggOn;
    LGGInfo lgg;
    std::uint8_t yrgbCurveOn;
    SplineCurveInfo yrgbCurve;
    std::uint8_t rgbCurvesOn;
    SplineCurveInfo redCurve;
    SplineCurveInfo greenCurve;
    SplineCurveInfo blueCurve;
    std::uint8_t hslCurvesOn;
    SplineCurveInfo hueCurve;
    SplineCurveInfo satCurve;
    SplineCurveInfo lightCurve;
    std::uint8_t colorWheelsOn;
    ColorBallInfo colorWheels;
    std::uint8_t saturationOn;
    double saturation;  // parameter 24 / 100: 1.0 is neutral
    std::uint8_t levelsOn;
    LevelsInfo levels;
};

static_assert(std::is_trivially_copyable_v<HuevistaData> && std::is_standard_layout_v<HuevistaData>,
              "the plug-in state is copied byte for byte");

// The pixel formats a render meets, by their values.
inline constexpr std::uint64_t kHuevistaPixelFormatBGRA8 = 80;
inline constexpr std::uint64_t kHuevistaPixelFormatRGBA16F = 115;
inline constexpr std::uint64_t kHuevistaPixelFormatRGBA32F = 125;
