#pragma once
// The parameter blocks the system hands to the kernels, byte for byte as the kernel library reads
// them (little-endian, fields contiguous). Each is copied into a buffer of its own per dispatch.

#include <cstdint>

// Gamut and transfer keys of the encodings a colour-management kernel converts between.
struct ColorConversionParams {
    std::int32_t fromGamut;
    std::int32_t toGamut;
    std::int32_t fromTransfer;
    std::int32_t toTransfer;
};

// The number of (x, y) float points in the curve buffer bound beside it.
struct CurveParams {
    std::uint32_t count;
};

struct ExposureParams {
    float exposure;     // stops
    std::uint8_t clip;  // 1: keep results within clipLevel
    std::uint8_t zero[3];
    float clipLevel;  // linear value of the target camera's clipping point
};

// Each wheel's hue (radians) and squared amount: shadows, mid-tones, highlights.
struct ColorWheelParams {
    float shadowsHue, shadowsAmount2;
    float midsHue, midsAmount2;
    float highlightsHue, highlightsAmount2;
};

// Offsets from neutral: lift - 0.5, gamma - 0.5, gain - 0.5.
struct LiftGammaGainParams {
    float lift, gamma, gain;
};

struct CurveCountParams {
    std::uint32_t first, second, third;
};

struct LevelsParams {
    float black, mid, white;
};

struct SaturationParams {
    float saturation;  // 1.0 neutral
};

struct FalseColorParams {
    std::uint32_t count;  // points of the curve buffer at index 1
    std::int32_t projectGamut;
    std::int32_t projectTransfer;
};

struct ViewTransformParams {
    std::uint32_t count;  // points of the curve buffer at index 1
    std::int32_t outputGamut;
    std::int32_t outputTransfer;
};

struct HistogramParams {
    std::uint32_t width;  // 480
    std::uint32_t pitch;  // texels per row, 480
    std::uint32_t rows;
};

// An image held in a buffer: width and row pitch in texels, height, and a fourth value.
struct BufferImageParams {
    std::uint32_t width, pitch, height, fourth;
};

static_assert(sizeof(ColorConversionParams) == 16 && sizeof(CurveParams) == 4 && sizeof(ExposureParams) == 12 &&
              sizeof(ColorWheelParams) == 24 && sizeof(LiftGammaGainParams) == 12 && sizeof(CurveCountParams) == 12 &&
              sizeof(LevelsParams) == 12 && sizeof(SaturationParams) == 4 && sizeof(FalseColorParams) == 12 &&
              sizeof(ViewTransformParams) == 12 && sizeof(HistogramParams) == 12 && sizeof(BufferImageParams) == 16);
