// k9 ApplyHSLCurves: buffers 0, 1, 2 the hue, saturation and lightness curves over hue (points
// already repeated over three hue periods, so the curves wrap), buffer 3 their counts.
//
// A curve's x is the pixel's hue in [0, 1) (pure red at 0: the curve helper has already taken off
// the 0.1 by which the editor shifts its points) and its y is 0 when neutral, within [-0.25, 0.25]. As the HSL curve editor previews it: the hue curve rotates the hue by 2 pi y
// radians about the grey axis keeping luma, the saturation curve scales saturation about luma by
// 1 + 2 y, and the lightness curve scales the pixel by 1 + 2 y. The three are combined into one
// colour matrix per hue; the matrices of 4096 hues are made once per dispatch and each pixel
// interpolates between the two nearest. Greys have no hue and are left alone; the change fades
// in over the first 0.05 of chroma (largest minus smallest channel) so noise near grey does
// not flicker between hues.

#include <array>
#include <cmath>
#include <vector>

#include "colour_science/pixel_matrices.h"
#include "kernels/curve_spline.h"
#include "kernels/kernel_support.h"

namespace {

using namespace hvk;

constexpr int kHues = 4096;
constexpr float kChromaFade = 0.05f;

// The change of a pixel (as a row vector) at one hue: p' = p + p x D.
using Delta = std::array<float, 9>;

Delta delta_at(double rotation, double saturation, double gain) {
    double m[9];
    colorscience::identmat(m);
    if (rotation != 0.0) colorscience::huerotatemat(m, rotation);
    if (saturation != 1.0) colorscience::saturatemat(m, saturation);
    Delta d;
    for (int i = 0; i < 9; ++i) d[i] = float(gain * m[i] - (i % 4 == 0 ? 1.0 : 0.0));
    return d;
}

struct HSLCurvesKernel : PointwiseKernel<HSLCurvesKernel> {
    std::vector<Delta> table;  // kHues + 1 entries, the last equal to the first
    bool neutral = true;

    explicit HSLCurvesKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto counts = block<CurveCountParams>(d, 3);
        const auto hue = tool_curve(points(d, 0, counts.first));
        const auto sat = tool_curve(points(d, 1, counts.second));
        const auto light = tool_curve(points(d, 2, counts.third));
        table.resize(kHues + 1);
        for (int k = 0; k < kHues; ++k) {
            const float x = float(double(k) / kHues);
            const double yh = hue(x).y, ys = sat(x).y, yl = light(x).y;
            table[k] = delta_at(2.0 * M_PI * yh, 1.0 + 2.0 * ys, 1.0 + 2.0 * yl);
            for (float v : table[k]) neutral = neutral && v == 0.0f;
        }
        table[kHues] = table[0];
    }

    void apply(float* p, uint32_t n) const {
        if (neutral) return;
        const Delta* t = table.data();
        for (uint32_t i = 0; i < n; ++i) {
            const float r = p[4 * i], g = p[4 * i + 1], b = p[4 * i + 2];
            const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
            const float chroma = mx - mn;
            // Hue in sixths from the largest channel, red at 0; written with selects, as a
            // frame's hues come in no order.
            const float c = chroma > 0.0f ? chroma : 1.0f;
            const float sixths = mx == r ? (g - b) / c : (mx == g ? 2.0f + (b - r) / c : 4.0f + (r - g) / c);
            float h = sixths * (1.0f / 6.0f);
            h = h < 0.0f ? h + 1.0f : h;
            const float pos = h * kHues;
            // Bounded before the conversion: a NaN or infinite hue (from a value no curve could
            // encode) must not reach an integer conversion.
            const int k = pos > 0.0f ? (pos < float(kHues - 1) ? static_cast<int>(pos) : kHues - 1) : 0;
            const float f = pos - float(k);
            const float* a = t[k].data();
            const float* e = t[k + 1].data();
            float D[9];
            for (int j = 0; j < 9; ++j) D[j] = a[j] + (e[j] - a[j]) * f;
            const float w = chroma > 0.0f ? (chroma < kChromaFade ? chroma * (1.0f / kChromaFade) : 1.0f) : 0.0f;
            p[4 * i + 0] = r + w * (r * D[0] + g * D[3] + b * D[6]);
            p[4 * i + 1] = g + w * (r * D[1] + g * D[4] + b * D[7]);
            p[4 * i + 2] = b + w * (r * D[2] + g * D[5] + b * D[8]);
        }
    }
};

}  // namespace

HV_EXPORT_KERNEL(ApplyHSLCurves, HSLCurvesKernel)
