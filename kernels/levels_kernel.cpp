// k20 ApplyLevels: the black point goes to 0, the white point to 1 and the mid point to 0.5:
// x = (v - b) / (w - b), then x^p with p = ln 0.5 / ln((m - b) / (w - b)), the sign kept.
// (0, 0.5, 1) is exactly neutral. Kept in a file of its own so tests can build a library
// without it.

#include <algorithm>
#include <cmath>

#include "kernels/kernel_support.h"
#include "kernels/tone_math.h"

namespace {

using namespace hvk;

struct LevelsKernel : PointwiseKernel<LevelsKernel> {
    float black, scale, power;
    explicit LevelsKernel(const hv_dispatch& d) : PointwiseKernel(d) {
        const auto p = block<LevelsParams>(d, 0);
        black = p.black;
        double range = double(p.white) - double(p.black);
        if (std::fabs(range) < 1e-6) range = range < 0 ? -1e-6 : 1e-6;
        scale = float(1.0 / range);
        const double mid = std::clamp((double(p.mid) - double(p.black)) / range, 1e-4, 1.0 - 1e-4);
        power = float(std::log(0.5) / std::log(mid));
    }
    void apply(float* p, uint32_t n) const {
        if (power != 1.0f) {
            const float b = black, s = scale, pw = power;
            for_each_colour(p, n, [=](auto& red, auto& green, auto& blue) {
                red = signed_pow((red - b) * s, pw);
                green = signed_pow((green - b) * s, pw);
                blue = signed_pow((blue - b) * s, pw);
            });
            return;
        }
        for (uint32_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) p[4 * i + c] = (p[4 * i + c] - black) * scale;
    }
};

}  // namespace

HV_EXPORT_KERNEL(ApplyLevels, LevelsKernel)
