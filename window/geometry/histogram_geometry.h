#pragma once
// The shapes of the histogram picture of a view w wide (y up): per channel a filled polygon over
// bins 2 to 253 and two bars for the end bins 0 and 255, all heights limited to 174 points.

#include <array>
#include <cstdint>
#include <vector>

namespace histogram_geometry {

inline constexpr double kMaxHeight = 174.0;
inline constexpr int kBins = 256;

struct vertex {
    double x, y;
};
struct bar {
    double x, y, width, height;
};

// The polygon of one channel: (20, 0), (256 s + 20, 0), then (j s + 20, min(count[j] / 10, 174))
// for j = 253 down to 2, then back to (20, 0); s = (w - 40) / 256. Counts are divided and x
// rounded in single precision.
std::vector<vertex> channel_polygon(const std::uint32_t* counts, double width);

// The bar of bin 0 (at the left) and of bin 255 (at the right) of channel c (0 red, 1 green,
// 2 blue), each min(count / 200, 174) high.
bar low_end_bar(const std::uint32_t* counts, int channel);
bar high_end_bar(const std::uint32_t* counts, int channel, double width);

// The sample histogram a view shows until the first frame's counts arrive.
void fill_sample_histogram(std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue);

}  // namespace histogram_geometry
