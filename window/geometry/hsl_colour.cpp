#include "window/geometry/hsl_colour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "colour_science/pixel_matrices.h"

namespace hsl_colour {

namespace {

double wrapOnce(double v) {
    if (v < 0.0) return v + 1.0;
    if (v > 1.0) return v - 1.0;
    return v;
}

float wrapOnce(float v) {
    if (v < 0.0f) return v + 1.0f;
    if (v > 1.0f) return v - 1.0f;
    return v;
}

double hueChannel(double p, double q, double t) {
    t = wrapOnce(t);
    if (6.0 * t < 1.0) return p + (q - p) * 6.0 * t;
    if (2.0 * t < 1.0) return q;
    if (3.0 * t < 2.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

struct Pixel {
    double c[3];
    math::vector3<double> rgb() const { return {c[0], c[1], c[2]}; }
};

Pixel pixelOf(const math::vector3<double>& v) { return {{v.x, v.y, v.z}}; }

// The value of [lo, hi) in steps of `step` (single precision, the first always tried) with the
// smallest error; the earliest on equal errors.
template <typename Error>
float searchSmallest(float lo, float hi, float step, Error error) {
    float best = lo;
    float bestError = error(lo);
    for (float v = lo + step; v < hi; v += step) {
        const float e = error(v);
        if (e < bestError) {
            bestError = e;
            best = v;
        }
    }
    return best;
}

// The stored height of a factor between 0.5 and 1.5 (the inverse of the drag bar's h + 0.5).
double factorHeight(double v) {
    if (v < 0.5) return -0.25;
    return (std::min(v, 1.5) - 0.5) * 0.5 - 0.25;
}

// The curve's point (x wrapped once into [0, 1], stored y) at x.
CGPoint wrappedCurvePoint(const math::pchip_spline<float>& curve, float x) {
    const math::vector2<float> on = curve.evaluate(x);
    return {static_cast<double>(wrapOnce(on.x)), static_cast<double>(on.y)};
}

}  // namespace

math::vector3<double> hslToRgb(double hue, double saturation, double lightness) {
    const double h = std::clamp(wrapOnce(hue), 0.0, 1.0);
    const double s = std::clamp(saturation, 0.0, 1.0);
    const double l = std::clamp(lightness, 0.0, 1.0);
    if (s == 0.0) return {l, l, l};
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    return {hueChannel(p, q, h + 1.0 / 3.0), hueChannel(p, q, h), hueChannel(p, q, h - 1.0 / 3.0)};
}

HSL rgbToHsl(const math::vector3<double>& rgb) {
    const float r = std::clamp(static_cast<float>(rgb.x), 0.0f, 1.0f);
    const float g = std::clamp(static_cast<float>(rgb.y), 0.0f, 1.0f);
    const float b = std::clamp(static_cast<float>(rgb.z), 0.0f, 1.0f);
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float d = mx - mn;
    HSL out{0.0f, 0.0f, (mx + mn) / 2.0f};
    if (d == 0.0f) return out;
    out.saturation = out.lightness < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    const float dR = ((mx - r) / 6.0f + d / 2.0f) / d;
    const float dG = ((mx - g) / 6.0f + d / 2.0f) / d;
    const float dB = ((mx - b) / 6.0f + d / 2.0f) / d;
    float h;
    if (r == mx)
        h = dB - dG;
    else if (g == mx)
        h = 1.0f / 3.0f + dR - dB;
    else
        h = 2.0f / 3.0f + dG - dR;
    if (h < 0.0f) h += 1.0f;
    if (h > 1.0f) h -= 1.0f;
    out.hue = h;
    return out;
}

math::vector3<float> colorForCoord(int mode, double x, double t) {
    const math::vector3<double> base = hslToRgb(x - 0.1, 0.5, 0.5);
    Pixel p = pixelOf(base);
    const double f = (std::clamp(t * 0.5 - 0.25, -0.25, 0.25) + 0.25) * 2.0 + 0.5;
    if (mode == 0) {
        colorscience::rotatePixel(p.c, t * std::numbers::pi - std::numbers::pi / 2.0);
    } else if (mode == 1) {
        colorscience::saturatePixel(p.c, f);
    } else if (mode == 2) {
        const Pixel reference = pixelOf(base);
        colorscience::gainPixel(p.c, reference.c, f);
    }
    return {static_cast<float>(p.c[0]), static_cast<float>(p.c[1]), static_cast<float>(p.c[2])};
}

SourcePin pinSourceColour(const math::vector3<float>& source, std::array<CurvePointList, 3>& curves) {
    const math::vector3<double> s{source.x, source.y, source.z};
    const float o = rgbToHsl(s).hue + 0.1f;
    SourcePin pin;
    pin.controlPoint = {o, 0.0f};
    const float sides[2] = {o - static_cast<float>(kPinDistance), o + static_cast<float>(kPinDistance)};

    for (int m = 0; m < 3; ++m) {
        CurvePointList& points = curves[m];
        const std::vector<math::vector2<float>> plain = curve_points::hslControlPoints(points, false);
        const math::pchip_spline<float> curve = curve_points::hslCurve(points);

        const CGPoint main = wrappedCurvePoint(curve, o);
        if (curve_points::hslHandleHitTest(points, main.x, curve_points::displayY(main.y)) >= 0) continue;
        if (curve_points::hslInsertGraphPoint(points, main) < 0) continue;

        for (const float side : sides) {
            const double v = wrapOnce(static_cast<double>(side));
            const bool crowded = std::any_of(plain.begin(), plain.end(),
                                             [&](const auto& q) { return std::fabs(q.x - v) <= kPinDistance; });
            if (crowded) continue;
            const CGPoint at = wrappedCurvePoint(curve, side);
            if (curve_points::hslHandleHitTest(points, at.x, curve_points::displayY(at.y)) < 0)
                curve_points::hslInsertGraphPoint(points, at);
        }
        pin.changed[m] = true;
    }
    return pin;
}

TargetSolve solveTarget(const math::vector3<float>& source, const math::vector3<float>& target) {
    constexpr float kStep = 0.001f;
    const float halfPi = static_cast<float>(std::numbers::pi / 2.0);
    const Pixel s = pixelOf({source.x, source.y, source.z});
    const HSL src = rgbToHsl(s.rgb());
    const HSL tgt = rgbToHsl({target.x, target.y, target.z});
    TargetSolve out;

    // Hue: rotate towards the target's hue the shorter way round.
    float d = tgt.hue - src.hue;
    if (d < 0.0f) d += 1.0f;
    if (d > 0.5f) d -= 1.0f;
    const float rotation = searchSmallest(d > 0.0f ? 0.0f : -halfPi, d > 0.0f ? halfPi : 0.0f, kStep, [&](float a) {
        Pixel p = s;
        colorscience::rotatePixel(p.c, a);
        return std::fabs(tgt.hue - rgbToHsl(p.rgb()).hue);
    });
    Pixel rotated = s;
    colorscience::rotatePixel(rotated.c, rotation);

    const bool moreSaturated = tgt.saturation - rgbToHsl(rotated.rgb()).saturation > 0.0f;
    const float saturation =
        searchSmallest(moreSaturated ? 1.0f : 0.5f, moreSaturated ? 1.5f : 1.0f, kStep, [&](float v) {
            Pixel p = rotated;
            colorscience::saturatePixel(p.c, v);
            return std::fabs(tgt.saturation - rgbToHsl(p.rgb()).saturation);
        });
    Pixel saturated = rotated;
    colorscience::saturatePixel(saturated.c, saturation);

    const bool lighter = tgt.lightness - rgbToHsl(saturated.rgb()).lightness > 0.0f;
    const float gain = searchSmallest(lighter ? 1.0f : 0.5f, lighter ? 1.5f : 1.0f, kStep, [&](float g) {
        Pixel p = saturated;
        colorscience::gainPixel(p.c, s.c, g);
        return std::fabs(tgt.lightness - rgbToHsl(p.rgb()).lightness);
    });

    out.rotation = rotation;
    out.saturation = saturation;
    out.gain = gain;
    const double pi = std::numbers::pi;
    out.hueHeight = out.rotation < -pi / 2.0 ? -0.25 : (std::min(out.rotation, pi / 2.0) + pi / 2.0) * 0.5 / pi - 0.25;
    out.saturationHeight = factorHeight(out.saturation);
    out.lightnessHeight = factorHeight(out.gain);
    return out;
}

std::array<bool, 3> applyTarget(const TargetSolve& solve, float pinX, std::array<CurvePointList, 3>& curves,
                                CGPoint& lightnessTarget) {
    std::array<bool, 3> changed{};
    lightnessTarget = {0.0, 0.0};
    for (int m = 0; m < 3; ++m) {
        CurvePointList& points = curves[m];
        const CGPoint at = wrappedCurvePoint(curve_points::hslCurve(points), pinX);
        const int h = curve_points::hslHandleHitTest(points, at.x, curve_points::displayY(at.y));
        if (h < 0) continue;  // the pinned point was moved or removed
        if (m == 0)
            points[h].y = solve.hueHeight;
        else if (m == 1)
            points[h].y = solve.saturationHeight;
        else
            lightnessTarget = {points[h].x, solve.lightnessHeight};
        changed[m] = true;
    }
    return changed;
}

}  // namespace hsl_colour
