// The false-colour displays (k23 middle grey, k24 skin tone, k25 temperature, k26 tint).
//
// Each decodes the camera's code values with its cv_to_lin curve (buffer 1), converts them to
// XYZ adapted to the project's white with F (buffer 2), replaces the pixel by its display in the
// project's linear RGB, and encodes that for the project's gamut and transfer (buffer 0:
// FalseColorParams {count, project gamut, project transfer}). Pixels outside what a display
// marks are shown as grey of their own luminance Y, so exposure still reads.

#include <cmath>

#include "kernels/colour_lookup.h"
#include "kernels/curve_spline.h"
#include "kernels/kernel_support.h"
#include "maths/vector3.h"

namespace {

using namespace hvk;
using math::vector3;

// What a display needs of one pixel: XYZ adapted to the project white, and that white's
// chromaticity.
struct Scene {
    vector3<float> xyz;
    float wx, wy;
};

template <class Display>
struct FalseColorKernel : PointwiseKernel<FalseColorKernel<Display>> {
    math::linear_spline_evaluator curve;
    math::matrix4<float> toXyz;
    const CurveTable* encode = nullptr;
    float wx, wy;

    explicit FalseColorKernel(const hv_dispatch& d) : PointwiseKernel<FalseColorKernel<Display>>(d) {
        const auto p = block<FalseColorParams>(d, 0);
        curve = camera_curve(points(d, 1, p.count));
        toXyz = to_matrix4(matrix(d, 2));
        encode = &encoder(p.projectTransfer);
        const auto white = math::row_sums(rgb_to_xyz(p.projectGamut));
        const float sum = white.x + white.y + white.z;
        wx = white.x / sum;
        wy = white.y / sum;
    }
    void apply(float* p, uint32_t n) const {
        curve.evaluate_rgb(p, n);
        for (uint32_t i = 0; i < n; ++i) {
            const vector3<float> lin{p[4 * i], p[4 * i + 1], p[4 * i + 2]};
            const Scene s{toXyz * lin, wx, wy};
            const vector3<float> rgb = Display::show(s);
            p[4 * i] = rgb.x, p[4 * i + 1] = rgb.y, p[4 * i + 2] = rgb.z;
        }
        encode->apply_rgb(p, n);
    }
};

inline vector3<float> grey(float y) { return {y, y, y}; }

// Chromaticity offset from the project white, or (0, 0) for black.
inline void offset(const Scene& s, float& dx, float& dy) {
    const float sum = s.xyz.x + s.xyz.y + s.xyz.z;
    if (!(sum > 1e-6f)) {
        dx = dy = 0.0f;
        return;
    }
    dx = s.xyz.x / sum - s.wx;
    dy = s.xyz.y / sum - s.wy;
}

// Middle grey: luminance within a third of a stop of 18% shows green; the rest grey.
struct MiddleGrey {
    static vector3<float> show(const Scene& s) {
        const float y = s.xyz.y;
        if (y > 0.18f * 0.7937005f && y < 0.18f * 1.2599210f) return {0.02f, 0.45f, 0.02f};
        return grey(y);
    }
};

// Skin tone: colours in the skin-tone wedge (hue towards orange from the white, moderately
// saturated) exposed from half a stop to two stops over middle grey show pink; the rest grey.
struct SkinTone {
    static vector3<float> show(const Scene& s) {
        float dx, dy;
        offset(s, dx, dy);
        const float y = s.xyz.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float angle = std::atan2(dy, dx);  // 0 towards red-orange, pi/2 towards green
        const bool skinHue = angle > 0.10f && angle < 1.05f && distance > 0.015f && distance < 0.15f;
        if (skinHue && y > 0.18f * 1.4142136f && y < 0.18f * 4.0f) return {0.9f, 0.25f, 0.55f};
        return grey(y);
    }
};

// Direction of falling colour temperature at the D65 white in CIE xy (towards 5000 K), and
// the perpendicular green direction.
constexpr float kWarmX = 0.8198f, kWarmY = 0.5727f;
constexpr float kGreenX = -0.5727f, kGreenY = 0.8198f;
// The chromaticity shift that shows at full strength.
constexpr float kFullShift = 0.02f;

inline vector3<float> tinted(float y, float strength, vector3<float> positive, vector3<float> negative) {
    strength = strength > 1.0f ? 1.0f : (strength < -1.0f ? -1.0f : strength);
    const vector3<float> c = strength >= 0.0f ? positive : negative;
    const float a = std::fabs(strength);
    return {y * (1.0f + a * c.x), y * (1.0f + a * c.y), y * (1.0f + a * c.z)};
}

// Temperature: warmer than the project white shows amber, cooler blue, by how far; luminance
// stays the pixel's.
struct Temperature {
    static vector3<float> show(const Scene& s) {
        float dx, dy;
        offset(s, dx, dy);
        const float along = (dx * kWarmX + dy * kWarmY) / kFullShift;
        return tinted(s.xyz.y, along, {0.9f, 0.2f, -0.9f}, {-0.8f, -0.3f, 1.5f});
    }
};

// Tint: greener than the project white shows green, more magenta shows magenta.
struct Tint {
    static vector3<float> show(const Scene& s) {
        float dx, dy;
        offset(s, dx, dy);
        const float along = (dx * kGreenX + dy * kGreenY) / kFullShift;
        return tinted(s.xyz.y, along, {-0.8f, 0.6f, -0.8f}, {0.7f, -0.6f, 0.7f});
    }
};

}  // namespace

HV_EXPORT_KERNEL(ApplyMiddleGreyFalseColor, FalseColorKernel<MiddleGrey>)
HV_EXPORT_KERNEL(ApplySkinToneFalseColor, FalseColorKernel<SkinTone>)
HV_EXPORT_KERNEL(ApplyTempFalseColor, FalseColorKernel<Temperature>)
HV_EXPORT_KERNEL(ApplyTintFalseColor, FalseColorKernel<Tint>)
