#pragma once
// The histogram of a render: the kernel chain reduces the graded tile to a copy 480 texels wide
// (8-bit RGBA), and the CPU counts its red, green and blue values into three 256-bin histograms
// that it hands to the control window.

#include <array>
#include <cstdint>

#include "state_record/grading_values.h"

struct GlobalData;

inline constexpr std::uint32_t kHistogramWidth = 480;
// The reduced copy has at most this many rows (ten times its width), whatever the tile's shape,
// so a tile one pixel wide costs no more than 480 x 4800 texels.
inline constexpr std::int32_t kMaxHistogramRows = 4800;

// Rows of the reduced copy: the tile's aspect kept at 480 texels wide, truncated toward zero and
// bounded by kMaxHistogramRows; 0 for a tile without pixels.
std::int32_t HistogramRowCount(std::int32_t width, std::int32_t height);

struct HistogramCounts {
    std::array<std::uint32_t, kHistogramBinCount> red{};
    std::array<std::uint32_t, kHistogramBinCount> green{};
    std::array<std::uint32_t, kHistogramBinCount> blue{};
};

// Counts `rows` x 480 texels of 4 bytes (red, green, blue, alpha); alpha counts nowhere.
HistogramCounts CountHistogram(const std::uint8_t* texels, std::int32_t rows);

// Hands the counts to the global record's controller under the histogram lock (nothing is sent
// while there is no controller).
void HandOverHistogram(GlobalData& global, HistogramCounts& counts);
