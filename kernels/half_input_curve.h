#pragma once
// The camera-curve decode that opens the view transform and the false colours, for a large
// half-float texture: such a texture holds at most 65536 distinct component values, so the
// curve is evaluated once for each (through the spline's own batch method) and every component
// looks its value up. A component read from a half float turns back into the same half exactly,
// which gives its place in the table; the results are those of evaluating the curve pixel by
// pixel, bit for bit. Other textures evaluate the curve on every component.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernels/half_domain.h"
#include "kernels/kernel_support.h"
#include "maths/linear_spline.h"

namespace hvk {

class HalfInputCurve {
public:
    HalfInputCurve() = default;

    // Prepares the table when the dispatch reads a half-float texture of at least
    // kHalfDomainPixels pixels.
    HalfInputCurve(const hv_dispatch& d, const math::linear_spline_evaluator& curve) {
        if (!large_half_texture(d.textures[0])) return;
        const std::vector<float> values = every_half_value();
        table_.resize(kHalfValues);
        curve.evaluate_y(values.data(), table_.data(), kHalfValues);
    }

    // Decodes red, green and blue of n RGBA pixels in place; alpha is left alone.
    void decode_rgb(const math::linear_spline_evaluator& curve, float* p, uint32_t n) const {
        if (table_.empty()) return curve.evaluate_rgb(p, n);
        alignas(32) uint16_t bits[4 * kRun];
        for (uint32_t start = 0; start < n; start += kRun) {
            const uint32_t m = std::min(kRun, n - start);
            float* q = p + 4 * size_t(start);
            floats_to_halves(q, reinterpret_cast<_Float16*>(bits), 4 * m);
            for (uint32_t i = 0; i < m; ++i) {
                q[4 * i] = table_[bits[4 * i]];
                q[4 * i + 1] = table_[bits[4 * i + 1]];
                q[4 * i + 2] = table_[bits[4 * i + 2]];
            }
        }
    }

private:
    std::vector<float> table_;  // the curve's value by half bits; empty when not prepared
};

}  // namespace hvk
