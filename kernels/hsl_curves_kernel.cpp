// k9 ApplyHSLCurves: buffers 0, 1, 2 the hue, saturation and lightness curves over hue (points
// already repeated over three hue periods, so the curves wrap), buffer 3 their counts.
//
// A curve's x is the pixel's hue in [0, 1) (pure red at 0: the curve helper has already taken off
// the 0.1 by which the editor shifts its points) and its y is 0 when neutral, within [-0.25, 0.25]. As the HSL curve
// editor previews it: the hue curve rotates the hue by 2 pi y radians about the grey axis keeping luma, the saturation
// curve scales saturation about luma by 1 + 2 y, and the lightness curve scales the pixel by 1 + 2 y. The three are
// combined into one colour matrix per hue; the matrices of 4096 hues are made once per set of curves and each pixel
// interpolates between the two nearest. Greys have no hue and are left alone; the change fades
// in over the first 0.05 of chroma (largest minus smallest channel) so noise near grey does
// not flicker between hues.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "colour_science/pixel_matrices.h"
#include "kernels/colour_vectors.h"
#include "kernels/curve_cache.h"
#include "kernels/curve_spline.h"
#include "kernels/kernel_support.h"

namespace {

using namespace hvk;

constexpr int kHues = 4096;
constexpr float kChromaFade = 0.05f;

// The change of a pixel (as a row vector) at one hue: p' = p + p x D, D held row by row, each
// row padded to four floats so a row is one vector: D[4 j + c] is what channel j adds to
// channel c.
using Delta = std::array<float, 12>;

Delta delta_at(double rotation, double saturation, double gain) {
    double m[9];
    colorscience::identmat(m);
    if (rotation != 0.0) colorscience::huerotatemat(m, rotation);
    if (saturation != 1.0) colorscience::saturatemat(m, saturation);
    Delta d{};
    for (int i = 0; i < 9; ++i) d[4 * (i / 3) + i % 3] = float(gain * m[i] - (i % 4 == 0 ? 1.0 : 0.0));
    return d;
}

// The changes at kHues hues (and the first again at the end), made from the three curves.
struct HueTable {
    std::vector<Delta> deltas;
    bool neutral = true;
};

// `key`: the counts of the hue, saturation and lightness curves (their bits, as floats) in
// (hue, saturation), (lightness, 0), then the three curves' points (see hue_table).
HueTable make_hue_table(const std::vector<math::vector2<float>>& key) {
    const auto count = [](float bits) { return std::ptrdiff_t(std::bit_cast<uint32_t>(bits)); };
    const std::ptrdiff_t hues = count(key[0].x), sats = count(key[0].y), lights = count(key[1].x);
    const auto curve = [&](std::ptrdiff_t from, std::ptrdiff_t n) {
        const auto first = key.begin() + 2 + from;
        return tool_curve(std::vector<math::vector2<float>>(first, first + n));
    };
    const auto hue = curve(0, hues);
    const auto sat = curve(hues, sats);
    const auto light = curve(hues + sats, lights);
    HueTable t;
    t.deltas.resize(kHues + 1);
    for (int k = 0; k < kHues; ++k) {
        const float x = float(double(k) / kHues);
        const double yh = hue(x).y, ys = sat(x).y, yl = light(x).y;
        t.deltas[k] = delta_at(2.0 * M_PI * yh, 1.0 + 2.0 * ys, 1.0 + 2.0 * yl);
        for (float v : t.deltas[k]) t.neutral = t.neutral && v == 0.0f;
    }
    t.deltas[kHues] = t.deltas[0];
    return t;
}

// The table of a dispatch's three curves. Every tile of a frame brings the same curves, and
// making the table costs about as much as applying it to a tile, so tables are kept and shared
// by the dispatches that bring the same points (the counts lead the key, so no two sets of
// curves share one).
std::shared_ptr<const HueTable> hue_table(const hv_dispatch& d) {
    static curve_cache<HueTable>& cache = *new curve_cache<HueTable>(4);  // see shared_camera_curve
    const auto counts = block<CurveCountParams>(d, 3);
    const auto bits = [](uint32_t n) { return std::bit_cast<float>(n); };
    std::vector<math::vector2<float>> key = {{bits(counts.first), bits(counts.second)}, {bits(counts.third), 0.0f}};
    for (const auto& [buffer, n] : {std::pair{0, counts.first}, {1, counts.second}, {2, counts.third}}) {
        const std::vector<math::vector2<float>> pts = points(d, buffer, n);
        key.insert(key.end(), pts.begin(), pts.end());
    }
    return cache.get(key, make_hue_table);
}

struct HSLCurvesKernel : PointwiseKernel<HSLCurvesKernel> {
    std::shared_ptr<const HueTable> hues;
    const std::vector<Delta>& table;  // kHues + 1 entries, the last equal to the first
    bool neutral;

    explicit HSLCurvesKernel(const hv_dispatch& d)
        : PointwiseKernel(d), hues(hue_table(d)), table(hues->deltas), neutral(hues->neutral) {}

    void apply(float* p, uint32_t n) const {
        if (neutral) return;
        uint32_t i = 0;
#ifdef __AVX2__
        for (; i + 8 <= n; i += 8) apply_eight(p + 4 * i);
#endif
        for (; i < n; ++i) apply_one(p + 4 * i);
    }

    void apply_one(float* px) const {
        const float r = px[0], g = px[1], b = px[2];
        const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
        const float chroma = mx - mn;
        // Hue in sixths from the largest channel, red at 0; written with selects, as a
        // frame's hues come in no order.
        const float c = chroma > 0.0f ? chroma : 1.0f;
        const float q = (mx == r ? g - b : (mx == g ? b - r : r - g)) / c;
        const float sixths = mx == r ? q : (mx == g ? 2.0f + q : 4.0f + q);
        float h = sixths * (1.0f / 6.0f);
        h = h < 0.0f ? h + 1.0f : h;
        const float pos = h * kHues;
        // Bounded before the conversion: a NaN or infinite hue (from a value no curve could
        // encode) must not reach an integer conversion.
        const int k = pos > 0.0f ? (pos < float(kHues - 1) ? static_cast<int>(pos) : kHues - 1) : 0;
        const float f = pos - float(k);
        const float* a = table[k].data();
        const float* e = table[k + 1].data();
        float D[12];
        for (int j = 0; j < 12; ++j) D[j] = a[j] + (e[j] - a[j]) * f;
        const float w = chroma > 0.0f ? (chroma < kChromaFade ? chroma * (1.0f / kChromaFade) : 1.0f) : 0.0f;
        px[0] = r + w * (r * D[0] + g * D[4] + b * D[8]);
        px[1] = g + w * (r * D[1] + g * D[5] + b * D[9]);
        px[2] = b + w * (r * D[2] + g * D[6] + b * D[10]);
    }

#ifdef __AVX2__
    // Eight pixels, operation for operation as apply_one: hue, table position and fade found
    // for all eight side by side (std::max(a, b) is MAXPS(b, a), std::min(a, b) MINPS(b, a),
    // selects are blends), then two neighbouring pixels at a time interpolate their rows of D
    // and apply them, one pixel in each half of a vector.
    void apply_eight(float* p) const {
        __m256 r = _mm256_loadu_ps(p), g = _mm256_loadu_ps(p + 8), b = _mm256_loadu_ps(p + 16),
               alpha = _mm256_loadu_ps(p + 24);
        transpose_halves(r, g, b, alpha);  // lanes: pixels 0 2 4 6 1 3 5 7
        const auto maxOf = [](__m256 x, __m256 y) { return _mm256_max_ps(y, x); };
        const auto minOf = [](__m256 x, __m256 y) { return _mm256_min_ps(y, x); };
        const auto select = [](__m256 mask, __m256 yes, __m256 no) { return _mm256_blendv_ps(no, yes, mask); };
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
        const __m256 mx = maxOf(r, maxOf(g, b)), mn = minOf(r, minOf(g, b));
        const __m256 chroma = _mm256_sub_ps(mx, mn);
        const __m256 positive = _mm256_cmp_ps(chroma, zero, _CMP_GT_OQ);
        const __m256 c = select(positive, chroma, one);
        const __m256 redTop = _mm256_cmp_ps(mx, r, _CMP_EQ_OQ), greenTop = _mm256_cmp_ps(mx, g, _CMP_EQ_OQ);
        const __m256 numerator =
            select(redTop, _mm256_sub_ps(g, b), select(greenTop, _mm256_sub_ps(b, r), _mm256_sub_ps(r, g)));
        const __m256 q = _mm256_div_ps(numerator, c);
        const __m256 sixths =
            select(redTop, q,
                   select(greenTop, _mm256_add_ps(_mm256_set1_ps(2.0f), q), _mm256_add_ps(_mm256_set1_ps(4.0f), q)));
        __m256 h = _mm256_mul_ps(sixths, _mm256_set1_ps(1.0f / 6.0f));
        h = select(_mm256_cmp_ps(h, zero, _CMP_LT_OQ), _mm256_add_ps(h, one), h);
        const __m256 pos = _mm256_mul_ps(h, _mm256_set1_ps(float(kHues)));
        const __m256 last = _mm256_set1_ps(float(kHues - 1));
        const __m256i inner = _mm256_castps_si256(select(_mm256_cmp_ps(pos, last, _CMP_LT_OQ),
                                                         _mm256_castsi256_ps(_mm256_cvttps_epi32(pos)),
                                                         _mm256_castsi256_ps(_mm256_set1_epi32(kHues - 1))));
        const __m256i k = _mm256_and_si256(inner, _mm256_castps_si256(_mm256_cmp_ps(pos, zero, _CMP_GT_OQ)));
        const __m256 f = _mm256_sub_ps(pos, _mm256_cvtepi32_ps(k));
        const __m256 fade = _mm256_set1_ps(kChromaFade);
        const __m256 w = _mm256_and_ps(select(_mm256_cmp_ps(chroma, fade, _CMP_LT_OQ),
                                              _mm256_mul_ps(chroma, _mm256_set1_ps(1.0f / kChromaFade)), one),
                                       positive);
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), k);

        const Delta* t = table.data();
        for (int j = 0; j < 4; ++j) {  // lanes j and j + 4: pixels 2j and 2j + 1
            const __m256i pick = _mm256_setr_epi32(j, j, j, j, j + 4, j + 4, j + 4, j + 4);
            const __m256 fj = _mm256_permutevar8x32_ps(f, pick), wj = _mm256_permutevar8x32_ps(w, pick);
            const float* a0 = t[at[j]].data();
            const float* a1 = t[at[j + 4]].data();
            const auto row = [&](int offset) {
                const __m256 lo = _mm256_loadu2_m128(a1 + offset, a0 + offset);
                const __m256 hi = _mm256_loadu2_m128(a1 + 12 + offset, a0 + 12 + offset);
                return _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), fj));
            };
            const __m256 d0 = row(0), d1 = row(4), d2 = row(8);
            float* px = p + 8 * j;
            const __m256 pixels = _mm256_loadu_ps(px);
            const __m256 rj = _mm256_permute_ps(pixels, _MM_SHUFFLE(0, 0, 0, 0));
            const __m256 gj = _mm256_permute_ps(pixels, _MM_SHUFFLE(1, 1, 1, 1));
            const __m256 bj = _mm256_permute_ps(pixels, _MM_SHUFFLE(2, 2, 2, 2));
            const __m256 change =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(rj, d0), _mm256_mul_ps(gj, d1)), _mm256_mul_ps(bj, d2));
            const __m256 out = _mm256_add_ps(pixels, _mm256_mul_ps(wj, change));
            _mm256_storeu_ps(px, _mm256_blend_ps(out, pixels, 0b10001000));  // alpha kept
        }
    }
#endif
};

}  // namespace

HV_EXPORT_KERNEL(ApplyHSLCurves, HSLCurvesKernel)
