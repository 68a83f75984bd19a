// The grading tools lift-gamma-gain and the three colour wheels.
// Every neutral setting leaves the pixel exactly as it was; values below 0 and above 1 stay
// alive (the power curves act on the magnitude and keep the sign).

#include <cmath>

#include "kernels/colour_vectors.h"
#include "kernels/kernel_support.h"
#include "kernels/tone_math.h"

namespace {

using namespace hvk;

// k19: lift, gamma and gain given as offsets from neutral (0 neutral, -0.5 .. 0.5).
// Lift raises the blacks and leaves white: x = v + l (1 - v) with l = lift / 2; gamma bends
// the mid-tones: x^p with p = 2^(-2 gamma); gain scales: x * (1 + gain).
struct LiftGammaGainKernel : PointwiseKernel<LiftGammaGainKernel> {
    float lift, power, gain;
    explicit LiftGammaGainKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto p = block<LiftGammaGainParams>(d, 0);
        lift = 0.5f * p.lift;
        power = float(std::exp2(-2.0 * double(p.gamma)));
        gain = 1.0f + p.gain;
    }
    bool neutral() const { return lift == 0.0f && power == 1.0f && gain == 1.0f; }
    void apply(float* p, uint32_t n) const {
        if (neutral()) return;  // the pixel exactly, infinities included
        // Without lift the term is left out rather than added as 0 x (1 - v), which an
        // infinite v would turn into NaN.
        const float l = lift, pw = power, k = gain;
        const bool lifts = l != 0.0f;
        if (power != 1.0f) {
            for_each_colour(p, n, [=](auto& r, auto& g, auto& b) {
                r = signed_pow(lifts ? r + l * (1.0f - r) : r, pw) * k;
                g = signed_pow(lifts ? g + l * (1.0f - g) : g, pw) * k;
                b = signed_pow(lifts ? b + l * (1.0f - b) : b, pw) * k;
            });
            return;
        }
        for_each_colour(p, n, [=](auto& r, auto& g, auto& b) {
            r = (lifts ? r + l * (1.0f - r) : r) * k;
            g = (lifts ? g + l * (1.0f - g) : g) * k;
            b = (lifts ? b + l * (1.0f - b) : b) * k;
        });
    }
};

// How far a wheel at full amount pushes the colour.
constexpr float kWheelStrength = 0.3f;

// The push of one wheel: the direction of the colour that the control window's wheel shows
// under a knob at angle `hue` (HSV hue (hue + 3 pi / 2) / 2 pi, full saturation), with its
// Rec.709 luma removed so the push changes colour and not brightness, times the amount.
inline void wheel_push(float hue, float amount, float out[3]) {
    if (!std::isfinite(hue) || !std::isfinite(amount)) {  // no direction to push in
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    double h = std::fmod(double(hue) / (2.0 * M_PI) + 0.75, 1.0);
    if (h < 0) h += 1.0;
    const double s = h * 6.0;
    const int sector = std::min(5, int(s));
    const double f = s - sector;
    double rgb[3];
    switch (sector) {
        case 0: rgb[0] = 1, rgb[1] = f, rgb[2] = 0; break;
        case 1: rgb[0] = 1 - f, rgb[1] = 1, rgb[2] = 0; break;
        case 2: rgb[0] = 0, rgb[1] = 1, rgb[2] = f; break;
        case 3: rgb[0] = 0, rgb[1] = 1 - f, rgb[2] = 1; break;
        case 4: rgb[0] = f, rgb[1] = 0, rgb[2] = 1; break;
        default: rgb[0] = 1, rgb[1] = 0, rgb[2] = 1 - f; break;
    }
    const double y = kLumaR * rgb[0] + kLumaG * rgb[1] + kLumaB * rgb[2];
    for (int c = 0; c < 3; ++c) out[c] = float((rgb[c] - y) * amount * kWheelStrength);
}

// k18: each wheel adds its push weighted by where the pixel's luma L (clamped to [0, 1] for
// the weights only) lies: shadows (1 - L)^2, mid-tones 2 L (1 - L), highlights L^2.
struct ColorWheelsKernel : PointwiseKernel<ColorWheelsKernel> {
    float shadows[3], mids[3], highs[3];
    explicit ColorWheelsKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto p = block<ColorWheelParams>(d, 0);
        wheel_push(p.shadowsHue, p.shadowsAmount2, shadows);
        wheel_push(p.midsHue, p.midsAmount2, mids);
        wheel_push(p.highlightsHue, p.highlightsAmount2, highs);
        for (int c = 0; c < 3; ++c) neutral = neutral && shadows[c] == 0.0f && mids[c] == 0.0f && highs[c] == 0.0f;
    }
    bool neutral = true;  // no wheel pushes: the pixel exactly, infinities included
    void apply(float* p, uint32_t n) const {
        if (neutral) return;
        const float s0 = shadows[0], s1 = shadows[1], s2 = shadows[2];
        const float m0 = mids[0], m1 = mids[1], m2 = mids[2];
        const float h0 = highs[0], h1 = highs[1], h2 = highs[2];
        for_each_colour(p, n, [=](auto& r, auto& g, auto& b) {
            // l < 0 ? 0 : (l > 1 ? 1 : l), NaN kept
            const auto l = clamp_below(clamp_above(kLumaR * r + kLumaG * g + kLumaB * b, 1.0f), 0.0f);
            const auto ws = (1.0f - l) * (1.0f - l), wh = l * l, wm = 2.0f * l * (1.0f - l);
            r = r + (ws * s0 + wm * m0 + wh * h0);
            g = g + (ws * s1 + wm * m1 + wh * h1);
            b = b + (ws * s2 + wm * m2 + wh * h2);
        });
    }
};

}  // namespace

HV_EXPORT_KERNEL(ApplyLiftGammaGain, LiftGammaGainKernel)
HV_EXPORT_KERNEL(ApplyColorWheels, ColorWheelsKernel)
