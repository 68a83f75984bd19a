#include "window/geometry/histogram_geometry.h"

#include <algorithm>
#include <cmath>

namespace histogram_geometry {

namespace {

constexpr double kMargin = 20.0;

float height_of(std::uint32_t count, float divisor) {
    return std::min(static_cast<float>(count) / divisor, static_cast<float>(kMaxHeight));
}

// A channel of the sample: zero below `first` and above 243, a broad curve between with its
// maximum `peak` at bin `peak_bin`, roughened by up to 8 % so that it looks measured.
struct sample_channel {
    int first;
    int peak_bin;
    double peak;
    double shape;  // larger falls off faster
    std::uint32_t low_end, high_end;
};

void fill_channel(std::uint32_t* counts, const sample_channel& c, int channel) {
    std::fill(counts, counts + kBins, 0u);
    counts[0] = c.low_end;
    counts[kBins - 1] = c.high_end;
    for (int j = c.first; j <= 243; ++j) {
        const double t = static_cast<double>(j) / c.peak_bin;
        const double smooth = c.peak * std::pow(t, c.shape) * std::exp(c.shape * (1.0 - t));
        // A fixed pseudo-random roughness per bin; none at the peak, so it stays the maximum.
        const unsigned hash = (static_cast<unsigned>(j) * 2654435761u) ^ (static_cast<unsigned>(channel) * 40503u);
        const double roughness = j == c.peak_bin ? 0.0 : static_cast<double>((hash >> 8) % 1000) / 1000.0;
        counts[j] = static_cast<std::uint32_t>(smooth * (1.0 - 0.08 * roughness));
    }
}

}  // namespace

std::vector<vertex> channel_polygon(const std::uint32_t* counts, double width) {
    const double s = (width - 2.0 * kMargin) / kBins;
    std::vector<vertex> v;
    v.reserve(256);
    v.push_back({kMargin, 0.0});
    v.push_back({static_cast<float>(kBins * s + kMargin), 0.0});
    for (int j = 253; j >= 2; --j) v.push_back({static_cast<float>(j * s + kMargin), height_of(counts[j], 10.0f)});
    v.push_back({kMargin, 0.0});
    return v;
}

bar low_end_bar(const std::uint32_t* counts, int channel) {
    return {5.0 * channel + 4.0, 0.0, 4.0, height_of(counts[0], 200.0f)};
}

bar high_end_bar(const std::uint32_t* counts, int channel, double width) {
    return {width - kMargin + 5.0 * channel + 3.0, 0.0, 4.0, height_of(counts[kBins - 1], 200.0f)};
}

void fill_sample_histogram(std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue) {
    fill_channel(red, {13, 35, 1504.0, 1.0, 14420, 4200}, 0);
    fill_channel(green, {10, 28, 1662.0, 0.8, 10000, 7000}, 1);
    fill_channel(blue, {6, 24, 2264.0, 1.1, 8000, 9970}, 2);
    blue[237] = 0;
    for (int j = 240; j <= 243; ++j) blue[j] = 0;
}

}  // namespace histogram_geometry
