// The false-colour displays (k23 middle grey, k24 skin tone, k25 temperature, k26 tint).
//
// Each decodes the camera's code values with its cv_to_lin curve (buffer 1), converts them to
// XYZ adapted to the project's white with F (buffer 2), replaces the pixel by its display in the
// project's linear RGB, and encodes that for the project's gamut and transfer (buffer 0:
// FalseColorParams {count, project gamut, project transfer}). Pixels outside what a display
// marks are shown as grey of their own luminance Y, so exposure still reads.

#include <cmath>
#include <type_traits>

#include "kernels/colour_lookup.h"
#include "kernels/colour_vectors.h"
#include "kernels/curve_spline.h"
#include "kernels/kernel_support.h"
#include "maths/vector3.h"

namespace {

using namespace hvk;
using math::vector3;

// The lane-wise operations the displays are written with, once for single floats and once for
// f8 (eight pixels in a vector), so that both paths run the same operations in the same order.
// A comparison gives a bool or a lane mask; pick(m, a, b) is m ? a : b.
inline bool gt(float a, float b) { return a > b; }
inline bool lt(float a, float b) { return a < b; }
inline bool ge(float a, float b) { return a >= b; }
inline bool both(bool a, bool b) { return a && b; }
inline float pick(bool m, float a, float b) { return m ? a : b; }
inline float quotient(float a, float b) { return a / b; }
inline float root(float a) { return std::sqrt(a); }
inline float magnitude(float a) { return std::fabs(a); }

// Whether (dx, dy) points between the angles lo and hi (atan2, 0 along +x), asked only where
// `asked` holds (elsewhere false).
inline bool angle_between(float dx, float dy, bool asked, float lo, float hi) {
    if (!asked) return false;
    const float angle = std::atan2(dy, dx);
    return angle > lo && angle < hi;
}

// Whether r, g and b hold the same bits in every lane. One pixel at a time is simply encoded
// channel by channel.
inline bool all_grey(float, float, float) { return false; }

#ifdef __AVX2__
inline bool all_grey(f8 r, f8 g, f8 b) {
    const __m256i red = _mm256_castps_si256(r.v);
    const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(red, _mm256_castps_si256(g.v)),
                                          _mm256_cmpeq_epi32(red, _mm256_castps_si256(b.v)));
    return _mm256_movemask_epi8(same) == -1;
}

struct lanes {
    __m256 m;
};
inline lanes gt(f8 a, f8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
inline lanes lt(f8 a, f8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
inline lanes ge(f8 a, f8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)}; }
inline lanes both(lanes a, lanes b) { return {_mm256_and_ps(a.m, b.m)}; }
inline f8 pick(lanes m, f8 a, f8 b) { return _mm256_blendv_ps(b.v, a.v, m.m); }
inline f8 quotient(f8 a, f8 b) { return _mm256_div_ps(a.v, b.v); }
inline f8 root(f8 a) { return _mm256_sqrt_ps(a.v); }
inline f8 magnitude(f8 a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v); }

// The angle is the C library's, lane by lane, for the lanes asked (the few near a band).
inline lanes angle_between(f8 dx, f8 dy, lanes asked, float lo, float hi) {
    int mask = _mm256_movemask_ps(asked.m);
    if (!mask) return asked;
    alignas(32) float x[8], y[8], inside[8] = {};
    _mm256_store_ps(x, dx.v);
    _mm256_store_ps(y, dy.v);
    for (int lane = 0; lane < 8; ++lane)
        if (mask & (1 << lane)) inside[lane] = angle_between(x[lane], y[lane], true, lo, hi) ? -1.0f : 0.0f;
    return {_mm256_load_ps(inside)};
}
#endif

// What a display needs of one pixel (or eight): XYZ adapted to the project white, and that
// white's chromaticity.
template <class T>
struct Scene {
    T x, y, z;
    float wx, wy;
};

template <class Display>
struct FalseColorKernel : PointwiseKernel<FalseColorKernel<Display>> {
    std::shared_ptr<const math::linear_spline_evaluator> curve;
    math::matrix4<float> toXyz;
    const CurveTable* encode = nullptr;
    float wx, wy;

    explicit FalseColorKernel(const hv_dispatch& d) : PointwiseKernel<FalseColorKernel<Display>>(d) {
        const auto p = block<FalseColorParams>(d, 0);
        curve = shared_camera_curve(points(d, 1, p.count));
        toXyz = to_matrix4(matrix(d, 2));
        encode = &encoder(p.projectTransfer);
        const auto white = math::row_sums(rgb_to_xyz(p.projectGamut));
        const float sum = white.x + white.y + white.z;
        wx = white.x / sum;
        wy = white.y / sum;
    }
    void apply(float* p, uint32_t n) const {
        curve->evaluate_rgb(p, n);
        for_each_colour(p, n, [this](auto& r, auto& g, auto& b) {
            using T = std::remove_reference_t<decltype(r)>;
            multiply_rgb(toXyz.m, r, g, b);
            Display::show(Scene<T>{r, g, b, wx, wy}, r, g, b);
            // Most of a frame shows grey in the middle-grey and skin-tone displays: where every
            // pixel of a vector is grey, one encoding serves its three channels.
            if (all_grey(r, g, b)) {
                r = (*encode)(r);
                g = b = r;
            } else {
                (*encode)(r, g, b);
            }
        });
    }
};

template <class T>
void grey(T y, T& r, T& g, T& b) {
    r = g = b = y;
}

// Chromaticity offset from the project white, or (0, 0) for black. One division serves both
// coordinates.
template <class T>
void offset(const Scene<T>& s, T& dx, T& dy) {
    const T sum = s.x + s.y + s.z;
    const auto lit = gt(sum, T(1e-6f));
    const T per_sum = quotient(T(1.0f), sum);
    dx = pick(lit, s.x * per_sum - T(s.wx), T(0.0f));
    dy = pick(lit, s.y * per_sum - T(s.wy), T(0.0f));
}

// A marking colour where m holds, grey of luminance y elsewhere.
template <class M, class T>
void marked(M m, vector3<float> colour, T y, T& r, T& g, T& b) {
    r = pick(m, T(colour.x), y);
    g = pick(m, T(colour.y), y);
    b = pick(m, T(colour.z), y);
}

// Middle grey: luminance within a third of a stop of 18% shows green; the rest grey.
struct MiddleGrey {
    template <class T>
    static void show(const Scene<T>& s, T& r, T& g, T& b) {
        const T y = s.y;
        marked(both(gt(y, T(0.18f * 0.7937005f)), lt(y, T(0.18f * 1.2599210f))), {0.02f, 0.45f, 0.02f}, y, r, g, b);
    }
};

// Skin tone: colours in the skin-tone wedge (hue towards orange from the white, moderately
// saturated) exposed from half a stop to two stops over middle grey show pink; the rest grey.
struct SkinTone {
    template <class T>
    static void show(const Scene<T>& s, T& r, T& g, T& b) {
        T dx(0.0f), dy(0.0f);
        offset(s, dx, dy);
        const T y = s.y;
        const T distance = root(dx * dx + dy * dy);
        const auto saturated = both(gt(distance, T(0.015f)), lt(distance, T(0.15f)));
        const auto exposed = both(gt(y, T(0.18f * 1.4142136f)), lt(y, T(0.18f * 4.0f)));
        // Hue angle 0 towards red-orange, pi/2 towards green.
        const auto skin = angle_between(dx, dy, both(saturated, exposed), 0.10f, 1.05f);
        marked(skin, {0.9f, 0.25f, 0.55f}, y, r, g, b);
    }
};

// The chromaticity shift that shows at full strength, as the factor that takes a shift to its
// strength.
constexpr float kPerFullShift = 1.0f / 0.02f;

// A display of how far the chromaticity lies from the project white along one direction in CIE
// xy: luminance tinted towards `positive` that way and `negative` the other, by how far (at full
// strength from a shift of 0.02); luminance stays the pixel's.
struct Shift {
    float x, y;
    vector3<float> positive, negative;
};

// Temperature: along falling colour temperature at the D65 white (towards 5000 K), warmer than
// the project white shows amber, cooler blue.
constexpr Shift kTemperature{0.8198f, 0.5727f, {0.9f, 0.2f, -0.9f}, {-0.8f, -0.3f, 1.5f}};
// Tint: along the perpendicular green direction, greener shows green, more magenta magenta.
constexpr Shift kTint{-0.5727f, 0.8198f, {-0.8f, 0.6f, -0.8f}, {0.7f, -0.6f, 0.7f}};

template <const Shift& shift>
struct ShiftDisplay {
    template <class T>
    static void show(const Scene<T>& s, T& r, T& g, T& b) {
        T dx(0.0f), dy(0.0f);
        offset(s, dx, dy);
        const T along = (dx * T(shift.x) + dy * T(shift.y)) * T(kPerFullShift);
        const T strength = clamp_below(clamp_above(along, T(1.0f)), T(-1.0f));
        const auto towardsPositive = ge(strength, T(0.0f));
        const T a = magnitude(strength);
        r = s.y * (T(1.0f) + a * pick(towardsPositive, T(shift.positive.x), T(shift.negative.x)));
        g = s.y * (T(1.0f) + a * pick(towardsPositive, T(shift.positive.y), T(shift.negative.y)));
        b = s.y * (T(1.0f) + a * pick(towardsPositive, T(shift.positive.z), T(shift.negative.z)));
    }
};

}  // namespace

HV_EXPORT_KERNEL(ApplyMiddleGreyFalseColor, FalseColorKernel<MiddleGrey>)
HV_EXPORT_KERNEL(ApplySkinToneFalseColor, FalseColorKernel<SkinTone>)
HV_EXPORT_KERNEL(ApplyTempFalseColor, FalseColorKernel<ShiftDisplay<kTemperature>>)
HV_EXPORT_KERNEL(ApplyTintFalseColor, FalseColorKernel<ShiftDisplay<kTint>>)
