#pragma once
// The parameters that the control window shows and edits, and how each single value reaches its
// panel. Shared by the controller's display, edit and refresh paths (window internal).
#include <cstdint>
#include <span>

class PopupView;

namespace popup_parameters {

// Parameter ids that the window edits.
enum : std::uint32_t {
    kSrcCamera = 3,
    kSrcRange = 4,
    kTgtCamera = 5,
    kTgtRange = 6,
    kExposure = 7,
    kTemperature = 8,
    kTint = 9,
    kUseCST = 10,
    kUseOutputTx = 11,
    kFalseColorType = 12,
    kFalseColorIndex = 13,
    kShadHue = 15,
    kShadAmt = 16,
    kMidHue = 17,
    kMidAmt = 18,
    kHighHue = 19,
    kHighAmt = 20,
    kLift = 21,
    kGamma = 22,
    kGain = 23,
    kSaturation = 24,
    kBlack = 25,
    kMid = 26,
    kWhite = 27,
    kCurves = 28,
    kHSLCurves = 32,
    kProjColorSpace = 41,
};
inline constexpr int kCurveModes = 4;
inline constexpr int kHSLCurveModes = 3;
inline constexpr std::uint32_t kLastScalar = kProjColorSpace;

// How the host stores a value.
enum class ValueKind { Bool, Int, Float };

// A full refresh shows a value on its own, or as part of the structure a panel shows whole
// (lift-gamma-gain, the colour balls, the levels), once every part of it could be read.
enum class Refresh { Alone, InStructure };

// One value the window shows: the host parameter, its kind, and the display operation that puts a
// pushed value on its panel (a no-op while the value shown is already within tolerance of it).
// Integer and boolean values travel as doubles, which hold them exactly.
struct ShownParameter {
    std::uint32_t param;
    ValueKind kind;
    Refresh refresh;
    void (*show)(PopupView& view, double value);
};

// Every single value, in the order a full refresh reads them.
std::span<const ShownParameter> shownParameters();
// The entry of `param` (one of the ids above, other than the curves).
const ShownParameter& shownParameter(std::uint32_t param);

}  // namespace popup_parameters
