// k20 ApplyLevels: the black point goes to 0, the white point to 1 and the mid point to 0.5:
// x = (v - b) / (w - b), then x^p with p = ln 0.5 / ln((m - b) / (w - b)), the sign kept.
// (0, 0.5, 1) is exactly neutral. Kept in a file of its own so tests can build a library
// without it.
//
// Every position of the three sliders gives finite values for finite ones, bounded by them:
// - Black and white on one value (the range collapsed): a hard step, 0 up to that value and 1
//   above it.
// - The mid's place between them is kept 1e-4 away from either end, so p stays within 0.075 and
//   6931. Within the range (|x| <= 1) any power stays within 1. Beyond it (|x| > 1) the power is at
//   most 2, so that a mid near the white point does not blow values just past the range up to
//   infinity; at every mid up to 0.71 of the way from black to white (p <= 2) the curve beyond
//   the range is x^p unchanged.

#include <algorithm>
#include <cmath>

#include "kernels/kernel_support.h"
#include "kernels/tone_math.h"

namespace {

using namespace hvk;

// A range narrower than this is collapsed.
constexpr double kCollapsedRange = 1e-6;
// The steepest power beyond the black and white points.
constexpr float kSteepestBeyondRange = 2.0f;

// |x| > 1 ? beyond : within, and v > level ? 1 : 0, for one value and for eight (a NaN picks
// within, and 0).
inline float power_at(float x, float within, float beyond) { return std::fabs(x) > 1.0f ? beyond : within; }
inline float step_at(float v, float level) { return v > level ? 1.0f : 0.0f; }
#ifdef __AVX2__
inline f8 power_at(f8 x, f8 within, f8 beyond) {
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x.v);
    return _mm256_blendv_ps(within.v, beyond.v, _mm256_cmp_ps(magnitude, _mm256_set1_ps(1.0f), _CMP_GT_OQ));
}
inline f8 step_at(f8 v, f8 level) {
    return _mm256_and_ps(_mm256_cmp_ps(v.v, level.v, _CMP_GT_OQ), _mm256_set1_ps(1.0f));
}
#endif

struct LevelsKernel : PointwiseKernel<LevelsKernel> {
    float black, scale, power, powerBeyond;
    bool collapsed;
    explicit LevelsKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto p = block<LevelsParams>(d, 0);
        black = p.black;
        const double range = double(p.white) - double(p.black);
        collapsed = std::fabs(range) < kCollapsedRange;
        scale = float(1.0 / range);
        const double mid = std::clamp((double(p.mid) - double(p.black)) / range, 1e-4, 1.0 - 1e-4);
        power = float(std::log(0.5) / std::log(mid));
        powerBeyond = std::min(power, kSteepestBeyondRange);
    }
    void apply(float* p, uint32_t n) const {
        const float b = black;
        if (collapsed) {
            for_each_colour(p, n, [=](auto& red, auto& green, auto& blue) {
                red = step_at(red, b);
                green = step_at(green, b);
                blue = step_at(blue, b);
            });
            return;
        }
        if (power != 1.0f) {
            const float s = scale, pw = power, beyond = powerBeyond;
            for_each_colour(p, n, [=](auto& red, auto& green, auto& blue) {
                const auto r = (red - b) * s, g = (green - b) * s, bl = (blue - b) * s;
                red = signed_pow(r, power_at(r, pw, beyond));
                green = signed_pow(g, power_at(g, pw, beyond));
                blue = signed_pow(bl, power_at(bl, pw, beyond));
            });
            return;
        }
        for (uint32_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) p[4 * i + c] = (p[4 * i + c] - black) * scale;
    }
};

}  // namespace

HV_EXPORT_KERNEL(ApplyLevels, LevelsKernel)
