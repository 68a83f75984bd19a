/*
 * Checks the shapes that a 256-bin channel histogram is turned into, and the built-in sample
 * counts. Bins 2 to 253 become one polygon of limited height, while bins 0 and 255 go into
 * separate end bars with a coarser scale. The sample counts are pinned by their end values, empty
 * stretches, peaks and rough totals.
 */
#include "window/geometry/histogram_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

using namespace histogram_geometry;

TEST(HistogramShapes, PolygonAndEndBars) {
    std::array<std::uint32_t, 256> counts{};
    counts[0] = 40000;
    counts[100] = 3000;
    counts[200] = 870;
    counts[255] = 1000;
    counts[1] = counts[254] = 50000;  // never drawn
    // 20 points stay free on each side, so a bin is (552 - 40) / 256 = 2 points wide.
    const double w = 552;             // s = 2
    const auto poly = channel_polygon(counts.data(), w);
    ASSERT_EQ(poly.size(), 255u);
    EXPECT_EQ(poly.front().x, 20);
    EXPECT_EQ(poly[1].x, 532);
    EXPECT_EQ(poly[1].y, 0);
    EXPECT_EQ(poly[2].x, 253 * 2 + 20);  // bins from 253 down
    EXPECT_EQ(poly[253].x, 2 * 2 + 20);  // ... to 2
    EXPECT_EQ(poly.back().x, 20);
    EXPECT_EQ(poly.back().y, 0);
    for (const auto& v : poly) EXPECT_LE(v.y, 174.0);
    // Two baseline corners come before the bins, which run downwards, so bin j is vertex 2 + (253
    // - j): bin 100 is vertex 155.
    EXPECT_EQ(poly[2 + (253 - 100)].y, 174.0);  // 3000 / 10 is cut at 174
    EXPECT_FLOAT_EQ(poly[2 + (253 - 200)].y, 87.0f);

    const bar low = low_end_bar(counts.data(), 1);
    EXPECT_EQ(low.x, 9);
    EXPECT_EQ(low.width, 4);
    EXPECT_EQ(low.height, 174);  // 40,000 / 200 is cut at 174
    const bar high = high_end_bar(counts.data(), 2, 400);
    EXPECT_EQ(high.x, 400 - 20 + 10 + 3);
    EXPECT_EQ(high.height, 5);
}

TEST(HistogramShapes, SampleData) {
    std::array<std::uint32_t, 256> r{}, g{}, b{};
    fill_sample_histogram(r.data(), g.data(), b.data());
    EXPECT_EQ(r[0], 14420u);
    EXPECT_EQ(r[255], 4200u);
    EXPECT_EQ(g[0], 10000u);
    EXPECT_EQ(g[255], 7000u);
    EXPECT_EQ(b[0], 8000u);
    EXPECT_EQ(b[255], 9970u);
    struct channel {
        const std::array<std::uint32_t, 256>& counts;
        int last_empty, peak_bin;
        std::uint32_t peak;
    };
    const channel channels[] = {{r, 12, 35, 1504}, {g, 9, 28, 1662}, {b, 5, 24, 2264}};
    for (const channel& c : channels) {
        for (int j = 1; j <= c.last_empty; ++j) EXPECT_EQ(c.counts[j], 0u) << j;
        for (int j = 244; j <= 254; ++j) EXPECT_EQ(c.counts[j], 0u) << j;
        // The end bins are left out of the search, as their counts of 4200 and more would beat the
        // inner peaks.
        const auto top = std::max_element(c.counts.begin() + 1, c.counts.begin() + 255);
        EXPECT_EQ(top - c.counts.begin(), c.peak_bin);
        EXPECT_EQ(*top, c.peak);
        EXPECT_LT(c.counts[240], 60u);
        const double total = std::accumulate(c.counts.begin(), c.counts.end(), 0.0);
        EXPECT_NEAR(total, 149000, 4000);
    }
    EXPECT_EQ(b[237], 0u);
    for (int j = 240; j <= 243; ++j) EXPECT_EQ(b[j], 0u);
}
