#pragma once
// Hue, saturation and lightness for the HSL curve editor: the colours it draws, the preview bar
// of a dragged point, and the two colour-picker solves that pin the curves at a source colour's
// hue and move the pinned points so that the source colour turns into a target colour.

#include <array>

#include "maths/vector2.h"
#include "maths/vector3.h"
#include "window/geometry/curve_points.h"

namespace hsl_colour {

// RGB of a hue, saturation and lightness. The hue is wrapped once by adding or subtracting 1 and
// clamped to [0, 1]; saturation and lightness are clamped to [0, 1].
math::vector3<double> hslToRgb(double hue, double saturation, double lightness);

// Hue, saturation and lightness of an RGB colour, each channel taken to single precision and
// clamped to [0, 1]; hue in [0, 1], 0 for a grey.
struct HSL {
    float hue;
    float saturation;
    float lightness;
};
HSL rgbToHsl(const math::vector3<double>& rgb);

// The colour of the preview bar for a point at x (hue + 0.1) at display height t in the curve of
// `mode` (0 hue, 1 saturation, 2 lightness): the half-saturated colour of that hue rotated by
// t * pi - pi / 2, or saturated or brightened by a factor from 0.5 (t = 0) to 1.5 (t = 1).
math::vector3<float> colorForCoord(int mode, double x, double t);

// The source pick: the curves get a point at the colour's hue on the curve (where none is
// already) and, where the curve holds no point within kPinDistance, one to each side.
inline constexpr double kPinDistance = 0.075;

struct SourcePin {
    math::vector2<float> controlPoint;  // (hue + 0.1, 0), not wrapped
    std::array<bool, 3> changed{};      // per mode: a pin went in and the curve is to be written
};
SourcePin pinSourceColour(const math::vector3<float>& source, std::array<CurvePointList, 3>& curves);

// The target pick: the hue rotation A (radians), saturation factor V and lightness gain G that
// best turn the source colour into the target colour (searched in steps of 0.001 with the pixel
// colour matrices), and the stored curve heights that stand for them.
struct TargetSolve {
    double rotation = 0.0;
    double saturation = 1.0;
    double gain = 1.0;
    double hueHeight = 0.0;
    double saturationHeight = 0.0;
    double lightnessHeight = 0.0;
};
TargetSolve solveTarget(const math::vector3<float>& source, const math::vector3<float>& target);

// Applies a solve to the pinned points found at pinX on each curve: the hue and saturation points
// take their heights; the lightness point stays and its target (x, stored y) is answered in
// `lightnessTarget` ((0, 0) when no lightness point is pinned). Answers per mode whether the
// curve is to be written.
std::array<bool, 3> applyTarget(const TargetSolve& solve, float pinX, std::array<CurvePointList, 3>& curves,
                                CGPoint& lightnessTarget);

}  // namespace hsl_colour
