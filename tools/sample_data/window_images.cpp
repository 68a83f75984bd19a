/*
 * Computes small pictures from formulas and packs them into bitmap files. Each picture comes from
 * a paint function that answers the colour at a point; draw samples it several times per pixel and
 * averages the results into edge-smoothed RGBA. The round icons go through icon, which turns a
 * point into angle, radius and horizontal share before asking for a colour. tavo_file works on any
 * finished picture and knows nothing of how it was drawn.
 */
#include "tools/sample_data/window_images.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace sampledata {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b, a;
};

Colour hsv(double hue, double saturation, double value, double alpha = 1.0) {
    // The double fmod wraps any hue into one turn, which the discs need because atan2 gives
    // negative angles. Hue -0.25 becomes 0.75, so h is 4.5: sector 4, half way through it.
    const double h = std::fmod(std::fmod(hue, 1.0) + 1.0, 1.0) * 6.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * f);
    const double t = value * (1 - saturation * (1 - f));
    switch (sector) {
        case 0: return {value, t, p, alpha};
        case 1: return {q, value, p, alpha};
        case 2: return {p, value, t, alpha};
        case 3: return {p, q, value, alpha};
        case 4: return {t, p, value, alpha};
        default: return {value, p, q, alpha};
    }
}

// Clamping comes first so that the cast cannot wrap round; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Draws a shape by 4 x 4 supersampling: `paint` gives the colour at a point, or alpha 0 outside.
Picture draw(int width, int height, const std::function<Colour(double x, double y)>& paint) {
    Picture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // The sample points lie at 0.125, 0.375, 0.625 and 0.875 of the pixel in each
                    // direction, so none falls on a pixel's border.
                    const Colour c = paint(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0);
                    // Weighting by alpha keeps points outside the shape from darkening its edge.
                    // With 4 of 16 opaque samples covered, the pixel keeps the shape's full colour
                    // and gets alpha 0.25, stored as 64.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            std::uint8_t* px = &picture.rgba[(std::size_t(y) * width + x) * 4];
            // Colour un-premultiplied by the covered share, alpha the coverage.
            px[0] = byte(a > 0 ? r / a : 0);
            px[1] = byte(a > 0 ? g / a : 0);
            px[2] = byte(a > 0 ? b / a : 0);
            px[3] = byte(a / 16.0);
        }
    }
    return picture;
}

// A disc of radius `outer` (and, when inner > 0, a ring) centred in a 64 x 64 icon.
Picture icon(double inner, double outer, const std::function<Colour(double angle, double radius, double x)>& fill) {
    return draw(64, 64, [=](double x, double y) {
        const double dx = x - 32.0;
        const double dy = y - 32.0;
        const double radius = std::hypot(dx, dy);
        if (radius > outer || radius < inner) return Colour{0, 0, 0, 0};
        // The angle is in turns from -0.5 to 0.5, counter-clockwise from the right because y grows
        // downwards and is negated. The last value runs from 0 at the disc's left edge through 0.5
        // at its centre to 1 at the right edge.
        return fill(std::atan2(-dy, dx) / (2 * kPi), radius / outer, (dx + outer) / (2 * outer));
    });
}

}  // namespace

Picture colour_field_picture() {
    return draw(256, 256, [](double x, double y) { return hsv(x / 256.0, 1.0 - y / 256.0, 1.0); });
}

Picture colour_disc_picture() {
    return draw(256, 256, [](double x, double y) {
        const double dx = x - 128.0;
        const double dy = y - 128.0;
        // The radius of 120 in a half-width of 128 leaves 8 transparent pixels at each side.
        const double radius = std::hypot(dx, dy) / 120.0;
        if (radius > 1.0) return Colour{0, 0, 0, 0};
        return hsv(std::atan2(-dy, dx) / (2 * kPi), radius, 1.0);
    });
}

std::vector<RawImage> raw_window_images() {
    // The white-balance picker's button: an eyedropper, bulb on top, tube, tip at the bottom.
    const Picture dropper = draw(40, 62, [](double x, double y) {
        const Colour body{0.82, 0.82, 0.82, 1.0};
        if (std::hypot(x - 20.0, y - 12.0) <= 9.0) return body;
        if (y >= 19.0 && y <= 48.0 && std::abs(x - 20.0) <= 4.0) return Colour{0.92, 0.92, 0.92, 1.0};
        // The tip narrows in a straight line: half-width 4 at y = 48, 2 at y = 54, 0 at y = 60.
        if (y > 48.0 && y <= 60.0 && std::abs(x - 20.0) <= 4.0 * (60.0 - y) / 12.0) return body;
        return Colour{0, 0, 0, 0};
    });
    std::vector<RawImage> images{{"cp.bin", dropper}};
    // Dark comes before light, which together with the push order below gives the fixed order of
    // the result.
    for (const bool light : {false, true}) {
        const double level = light ? 1.0 : 0.55;
        const std::string prefix = light ? "l" : "d";
        images.push_back(
            {prefix + "h.bin", icon(17.0, 28.0, [=](double angle, double, double) { return hsv(angle, 1.0, level); })});
        // Hue 0 is red, so this ramp runs from grey at the left to full red at the right.
        images.push_back({prefix + "s.bin",
                          icon(0.0, 28.0, [=](double, double, double across) { return hsv(0.0, across, level); })});
        images.push_back({prefix + "l.bin", icon(0.0, 28.0, [=](double, double, double across) {
                              const double v = across * level;
                              return Colour{v, v, v, 1.0};
                          })});
    }
    // Fixed order: cp, dh, ds, dl, lh, ls, ll.
    return images;
}

std::vector<std::uint8_t> tavo_file(const Picture& picture, std::int32_t format) {
    const int channels = format == 0 ? 3 : 4;
    // The zero fill also sets the header bytes after the first 16, which nothing below writes. A
    // 256 x 256 RGB picture takes 1024 + 196608 = 197632 bytes.
    std::vector<std::uint8_t> file(1024 + std::size_t(picture.width) * picture.height * channels, 0);
    std::memcpy(file.data(), "TAVO", 4);
    const std::uint32_t width = static_cast<std::uint32_t>(picture.width);
    const std::uint32_t height = static_cast<std::uint32_t>(picture.height);
    std::memcpy(file.data() + 4, &format, 4);
    std::memcpy(file.data() + 8, &width, 4);
    std::memcpy(file.data() + 12, &height, 4);
    std::uint8_t* out = file.data() + 1024;
    // The source always steps by 4 bytes a pixel; with 3 channels the fourth, alpha, is passed
    // over.
    for (std::size_t i = 0; i < std::size_t(picture.width) * picture.height; ++i)
        for (int c = 0; c < channels; ++c) *out++ = picture.rgba[4 * i + c];
    return file;
}

}  // namespace sampledata
