#include "colour_science/pixel_matrices.h"

#include <algorithm>
#include <cmath>

namespace colorscience {

namespace {

constexpr double luma_red = 0.2126;
constexpr double luma_green = 0.7152;
constexpr double luma_blue = 0.0722;

// m = m x b
void post_multiply(double* m, const double* b) { matrixmult(b, m, m); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// rgb = clamp(rgb x m)
void apply_clamped(double* rgb, const double* m) {
    double r, g, b;
    xformpnt(m, rgb[0], rgb[1], rgb[2], &r, &g, &b);
    rgb[0] = clamp01(r);
    rgb[1] = clamp01(g);
    rgb[2] = clamp01(b);
}

struct hsl_measures {
    float lightness;
    float saturation;
};

// HSL lightness and saturation of a colour, each channel taken to float and clamped to [0, 1].
hsl_measures hsl_of(const double* c) {
    const float r = std::clamp(static_cast<float>(c[0]), 0.0f, 1.0f);
    const float g = std::clamp(static_cast<float>(c[1]), 0.0f, 1.0f);
    const float b = std::clamp(static_cast<float>(c[2]), 0.0f, 1.0f);
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float l = (mx + mn) / 2.0f;
    float s = 0.0f;
    if (mx != mn) s = l < 0.5f ? (mx - mn) / (mx + mn) : (mx - mn) / (2.0f - mx - mn);
    return {l, s};
}

float pow5(float x) { return x * x * x * x * x; }

// Weight of the reference's saturation: 0 for grey, 1 for full saturation.
float saturation_weight(float s) {
    if (s <= 0.12084f) return pow5(3.0f * s + 0.19f) - 0.0002476099f;
    const float a = 1.1f - s;
    return 1.01f - a * a;
}

// Weight of the reference's lightness: 0 at black and white, 1 at 0.5.
float lightness_weight(float l) {
    if (l <= 0.2507f) return pow5(2.0f * l + 0.25f) - 0.0009765625f;
    if (l < 0.7493f) {
        const float a = 3.5f * l - 1.75f;
        return 1.0f - a * a;
    }
    return pow5(2.25f - 2.0f * l) - 0.0009765625f;
}

}  // namespace

void identmat(double* m) {
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

void matrixmult(const double* a, const double* b, double* c) {
    double t[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            t[3 * row + col] = b[3 * row + 0] * a[0 + col] + b[3 * row + 1] * a[3 + col] + b[3 * row + 2] * a[6 + col];
    std::copy(t, t + 9, c);
}

void xformpnt(const double* m, double x, double y, double z, double* tx, double* ty, double* tz) {
    *tx = x * m[0] + y * m[3] + z * m[6];
    *ty = x * m[1] + y * m[4] + z * m[7];
    *tz = x * m[2] + y * m[5] + z * m[8];
}

void xrotatemat(double* m, double rs, double rc) {
    const double r[9] = {1, 0, 0, 0, rc, rs, 0, -rs, rc};
    post_multiply(m, r);
}

void yrotatemat(double* m, double rs, double rc) {
    const double r[9] = {rc, 0, -rs, 0, 1, 0, rs, 0, rc};
    post_multiply(m, r);
}

void zrotatemat(double* m, double rs, double rc) {
    const double r[9] = {rc, rs, 0, -rs, rc, 0, 0, 0, 1};
    post_multiply(m, r);
}

void zshearmat(double* m, double dx, double dy) {
    const double s[9] = {1, 0, dx, 0, 1, dy, 0, 0, 1};
    post_multiply(m, s);
}

void saturatemat(double* m, double s) {
    const double a = 1.0 - s;
    // clang-format off
    const double sat[9] = {luma_red * a + s,   luma_red * a,       luma_red * a,
                           luma_green * a,     luma_green * a + s, luma_green * a,
                           luma_blue * a,      luma_blue * a,      luma_blue * a + s};
    // clang-format on
    post_multiply(m, sat);
}

void huerotatemat(double* m, double angle) {
    double h[9];
    identmat(h);
    // Rotate the grey axis onto z.
    const double inv_sqrt2 = 1.0 / std::sqrt(2.0);
    const double sqrt2_over_sqrt3 = std::sqrt(2.0) / std::sqrt(3.0);
    xrotatemat(h, inv_sqrt2, inv_sqrt2);
    yrotatemat(h, -1.0 / std::sqrt(3.0), sqrt2_over_sqrt3);
    // Shear so that the plane of constant luma is horizontal.
    double lx, ly, lz;
    xformpnt(h, luma_red, luma_green, luma_blue, &lx, &ly, &lz);
    const double zsx = lx / lz;
    const double zsy = ly / lz;
    zshearmat(h, zsx, zsy);
    // Rotate the hue, then undo the shear and the two rotations.
    zrotatemat(h, std::sin(angle), std::cos(angle));
    zshearmat(h, -zsx, -zsy);
    yrotatemat(h, 1.0 / std::sqrt(3.0), sqrt2_over_sqrt3);
    xrotatemat(h, -inv_sqrt2, inv_sqrt2);
    post_multiply(m, h);
}

void saturatePixel(double* rgb, double s) {
    double m[9];
    identmat(m);
    saturatemat(m, s);
    apply_clamped(rgb, m);
}

void rotatePixel(double* rgb, double angle) {
    double m[9];
    identmat(m);
    huerotatemat(m, angle);
    apply_clamped(rgb, m);
}

void gainPixel(double* rgb, const double* reference, double gain) {
    const hsl_measures ref = hsl_of(reference);
    const float pixel_saturation = hsl_of(rgb).saturation;
    const float fs = saturation_weight(ref.saturation);
    const float fl = lightness_weight(ref.lightness);

    // k = 1 + (gain - 1) fs fl, in this order of operations.
    const double k = ((((gain - 0.5) * 0.5 - 0.25) * fl * fs) + 0.25) * 2.0 + 0.5;
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>(clamp01(rgb[i] * k));
    const float scaled_saturation = hsl_of(rgb).saturation;

    // Give back the saturation that the scaling took or added, plus a little for any change.
    const float extra = k >= 1.0 ? static_cast<float>(0.3 * (k - 1.0)) : static_cast<float>(0.15 * (1.0 - k));
    const float s = 1.0f + pixel_saturation - scaled_saturation + extra * (1.0f - pixel_saturation);
    saturatePixel(rgb, s);
    for (int i = 0; i < 3; ++i) rgb[i] = clamp01(rgb[i]);
}

}  // namespace colorscience
