/*
 * Converts colours between RGB and HSL and turns two picked colours into edits of the three HSL
 * curves. A pick runs in stages: pinSourceColour puts points on the curves at the source's hue,
 * solveTarget finds the rotation and the two factors that carry the source to the target, and
 * applyTarget looks the pins up again by x and gives them their heights. Curve x is hue + 0.1, so
 * it can pass 1 and is wrapped before it is compared with stored points. Nothing is kept between
 * calls; the caller holds the curves, the pin's x and the solve.
 */
#include "window/geometry/hsl_colour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "colour_science/pixel_matrices.h"

namespace hsl_colour {

namespace {

// Takes off or adds a single turn: -0.1 becomes 0.9, but 2.3 only becomes 1.3, which is why
// hslToRgb clamps afterwards. Exactly 0 and exactly 1 stay as they are.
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

// One channel as a function of its place t on the hue circle: a rise from p to q over the first
// sixth, q up to one half, a fall back to p by two thirds, then p. The tests run in ascending
// order, so each relies on the earlier ones having failed.
double hueChannel(double p, double q, double t) {
    t = wrapOnce(t);
    if (6.0 * t < 1.0) return p + (q - p) * 6.0 * t;
    if (2.0 * t < 1.0) return q;
    if (3.0 * t < 2.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// Keeps the channels in an array because the pixel matrix functions take one and change it in
// place; rgb() gives the vector form that rgbToHsl reads.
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

// One step of the target solve: changes `colour` by the amount (searched in steps of 0.001 from
// `neutral` up to `neutral + span` when the target's `component` lies above the colour's, else
// from `neutral - span` up to `neutral`) that brings its `component` closest to the target's, and
// answers that amount. A hue lies above another when it is nearer going up round the circle.
template <typename Change>
float moveTowards(Pixel& colour, const HSL& target, float HSL::*component, float neutral, float span, Change change) {
    constexpr float kStep = 0.001f;
    float gap = target.*component - rgbToHsl(colour.rgb()).*component;
    if (component == &HSL::hue) {
        // Brings the gap into (-0.5, 0.5], the shorter way round. From hue 0.9 to 0.1 the gap is
        // -0.8, becomes 0.2, and the search goes up through 1 instead of down.
        if (gap < 0.0f) gap += 1.0f;
        if (gap > 0.5f) gap -= 1.0f;
    }
    const bool up = gap > 0.0f;
    const float amount =
        searchSmallest(up ? neutral : neutral - span, up ? neutral + span : neutral, kStep, [&](float v) {
            // Each trial starts from a fresh copy, so the amounts tried do not add up; only the
            // winning one is applied to `colour` below.
            Pixel p = colour;
            change(p, v);
            return std::fabs(target.*component - rgbToHsl(p.rgb()).*component);
        });
    change(colour, amount);
    return amount;
}

// The stored height of a factor between 0.5 and 1.5 (the inverse of the drag bar's h + 0.5).
double factorHeight(double v) {
    if (v < 0.5) return -0.25;
    // 0.5 gives -0.25, the neutral factor 1 gives 0, and 1.5 or more gives 0.25.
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
    // q is the highest and p the lowest channel value, with l midway between them. For h = 0, s =
    // 0.5, l = 0.5, q is 0.75 and p is 0.25, giving (0.75, 0.25, 0.25).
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
    // A grey must leave here, since the divisions below need d above 0. With d above 0 both
    // saturation divisors are positive too.
    if (d == 0.0f) return out;
    out.saturation = out.lightness < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    const float dR = ((mx - r) / 6.0f + d / 2.0f) / d;
    const float dG = ((mx - g) / 6.0f + d / 2.0f) / d;
    const float dB = ((mx - b) / 6.0f + d / 2.0f) / d;
    float h;
    // mx is a copy of one of the channels, so exact comparison finds it. On a tie the earlier
    // branch serves: yellow (1, 1, 0) gets 2/3 - 1/2 = 1/6 from the red one.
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
    // Comes to t clamped to [0, 1] plus 0.5, so t = 0.5 gives the neutral factor 1. The rotation
    // below uses t unclamped and is zero at the same height.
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
        // The points and the curve are both taken before anything is inserted. Otherwise the main
        // pin, about kPinDistance from each side, could count as crowding them, and the side
        // points would not be read from the curve as it was.
        const std::vector<math::vector2<float>> plain = curve_points::hslControlPoints(points, false);
        const math::pchip_spline<float> curve = curve_points::hslCurve(points);

        const CGPoint main = wrappedCurvePoint(curve, o);
        // The hit test works in display heights, hence displayY, while insertion takes the stored
        // height. A handle already there leaves this curve wholly untouched, side points included.
        if (curve_points::hslHandleHitTest(points, main.x, curve_points::displayY(main.y)) >= 0) continue;
        if (curve_points::hslInsertGraphPoint(points, main) < 0) continue;

        for (const float side : sides) {
            // For hue 0.95, o is 1.05 and the sides are 0.975 and 1.125; the second is compared as
            // 0.125. Sides lie between about 0.025 and 1.175, so one wrap is enough.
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
    const float halfPi = static_cast<float>(std::numbers::pi / 2.0);
    const Pixel s = pixelOf({source.x, source.y, source.z});
    const HSL tgt = rgbToHsl({target.x, target.y, target.z});
    TargetSolve out;

    // The hue rotated towards the target's the shorter way round, then saturated, then lit, each
    // step from what the one before made.
    Pixel colour = s;
    out.rotation =
        moveTowards(colour, tgt, &HSL::hue, 0.0f, halfPi, [](Pixel& p, float a) { colorscience::rotatePixel(p.c, a); });
    out.saturation = moveTowards(colour, tgt, &HSL::saturation, 1.0f, 0.5f,
                                 [](Pixel& p, float v) { colorscience::saturatePixel(p.c, v); });
    // The gain works on the rotated and saturated colour but takes the untouched source as its
    // reference.
    out.gain = moveTowards(colour, tgt, &HSL::lightness, 1.0f, 0.5f,
                           [&](Pixel& p, float g) { colorscience::gainPixel(p.c, s.c, g); });

    const double pi = std::numbers::pi;
    // Maps -pi/2, 0 and pi/2 to -0.25, 0 and 0.25. The search starts at a single-precision -pi/2,
    // which lies just below the double value, so the first case keeps the height from dropping
    // under -0.25.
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
        // The spline passes through its control points, so its value at pinX is where an unmoved
        // pin sits, and h then indexes that pin in `points`.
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
