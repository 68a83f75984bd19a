/*
 * Checks the conversion between CIE 1960 uv and a pair of mired and signed offset along an
 * isotemperature line, in both directions. Reference points are built from the Robertson table
 * itself, so on a row the answer is known almost exactly, while between rows the two directions
 * are only checked against each other. The ends differ by direction: from uv the mired value stops
 * at 10 and 600, whereas the way back extrapolates.
 */
#include "colour_science/robertson.h"

#include "colour_science/colour_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using colorscience::isotemperature_to_uv;
using colorscience::robertson_table;
using colorscience::uv_to_isotemperature;

namespace {

// A point moved by offset along row's isotemperature line, positive towards increasing u.
math::vector2<double> along_line(const colorscience::robertson_row& row, double offset) {
    // The line has slope t, so (1, t) is its direction and l its length; dividing by l makes
    // `offset` a true distance in uv. On row 30, with t = -116.45, an offset of 0.01 moves u by
    // only about 0.000086 and v by about -0.01.
    const double l = std::sqrt(1.0 + row.t * row.t);
    return {row.u + offset / l, row.v + offset * row.t / l};
}

}  // namespace

TEST(Robertson, ChromaticityConversionsRoundTrip) {
    const math::vector2<float> d65{0.31271f, 0.32902f};
    // Worked through: the denominator -2x + 12y + 3 is 6.32282, so u = 4x / 6.32282 = 0.197829 and
    // v = 6y / 6.32282 = 0.312221.
    const auto uv = colorscience::cie1960_uv(d65);
    EXPECT_NEAR(uv.x, 0.197829, 1e-6);
    EXPECT_NEAR(uv.y, 0.312221, 1e-6);
    const auto back = colorscience::cie1931_xy(uv);
    EXPECT_FLOAT_EQ(back.x, d65.x);
    EXPECT_FLOAT_EQ(back.y, d65.y);
}

TEST(Robertson, PointsOnTableRowsGiveTheirMiredAndOffset) {
    // Row 0 is left out: its mired value is 0, which has no finite temperature, and the conversion
    // from uv gives no less than 10.
    for (std::size_t k = 1; k < robertson_table.size(); ++k) {
        const auto& row = robertson_table[k];
        for (double offset : {0.0, 0.01, -0.02}) {
            SCOPED_TRACE(testing::Message() << "row " << k << " offset " << offset);
            const auto p = uv_to_isotemperature(along_line(row, offset));
            EXPECT_NEAR(p.mired, row.mired, 1e-9);
            // The tolerance is relative, as temperatures run from 100,000 K at row 1 down to about
            // 1,667 K at row 30.
            EXPECT_NEAR(p.temperature, 1e6 / row.mired, 1e-9 * 1e6 / row.mired);
            EXPECT_NEAR(p.offset, offset, 1e-12);
            const auto uv = isotemperature_to_uv(row.mired, offset);
            const auto expected = along_line(row, offset);
            EXPECT_NEAR(uv.x, expected.x, 1e-12);
            EXPECT_NEAR(uv.y, expected.y, 1e-12);
        }
    }
}

TEST(Robertson, D65WhiteIsNear6504K) {
    // 6503 K is about 153.8 mired, so this point is interpolated between the rows at 150 and 175.
    const auto p = uv_to_isotemperature(colorscience::cie1960_uv({0.31271f, 0.32902f}));
    EXPECT_NEAR(p.temperature, 6503.0, 1.0);
    EXPECT_NEAR(p.offset, -0.00326, 1e-5);  // slightly on the green side of the locus
}

TEST(Robertson, WalkAndWayBackAgreeBetweenRows) {
    for (double mired = 10.0; mired <= 600.0; mired += 7.3) {
        for (double offset : {-0.02, -0.003, 0.0, 0.015}) {
            SCOPED_TRACE(testing::Message() << "mired " << mired << " offset " << offset);
            const auto p = uv_to_isotemperature(isotemperature_to_uv(mired, offset));
            // Far looser than the 1e-9 used on the rows themselves, because between rows the two
            // directions need not interpolate identically.
            EXPECT_NEAR(p.mired, mired, 2e-3);
            EXPECT_NEAR(p.offset, offset, 1e-7);
        }
    }
}

TEST(Robertson, PointsBeyondTheEndRowsGetTheEndTemperatures) {
    // Bluer than row r1's isotemperature line: 100,000 K.
    const auto blue = uv_to_isotemperature(along_line(robertson_table[1], 0.0) + math::vector2<double>{-0.01, -0.01});
    // Exact equality: the end value itself is expected, not one extrapolated past it.
    EXPECT_EQ(blue.mired, 10.0);
    EXPECT_EQ(blue.temperature, 100000.0);
    // Redder than row r30's: 1,000,000 / 600 K.
    const auto red = uv_to_isotemperature(along_line(robertson_table[30], 0.0) + math::vector2<double>{0.05, 0.0});
    EXPECT_EQ(red.mired, 600.0);
    EXPECT_EQ(red.temperature, 1e6 / 600.0);
}

TEST(Robertson, NotANumberWalksToTheLastRowWithoutFailing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so no row stops the walk. The mired value still looks
    // ordinary; only the offset reveals the bad input.
    const auto p = uv_to_isotemperature({nan, 0.3});
    EXPECT_EQ(p.mired, 600.0);
    EXPECT_TRUE(std::isnan(p.offset));
}

TEST(Robertson, WayBackExtrapolatesBeyondTheTableAndSurvivesInfinity) {
    // Outside 0..600 mired the end rows are extrapolated linearly, nothing is clamped.
    const auto& r0 = robertson_table[0];
    const auto& r1 = robertson_table[1];
    // Rows 0 and 1 are 10 mired apart, so -10 lies one whole step before row 0 and the expected
    // point is r0 + (r0 - r1). Likewise 625 below is one step of 25 past row 30.
    const auto below = isotemperature_to_uv(-10.0, 0.0);
    EXPECT_NEAR(below.x, r0.u + (r0.u - r1.u), 1e-12);
    EXPECT_NEAR(below.y, r0.v + (r0.v - r1.v), 1e-12);
    const auto& r29 = robertson_table[29];
    const auto& r30 = robertson_table[30];
    const auto above = isotemperature_to_uv(625.0, 0.0);
    EXPECT_NEAR(above.x, r30.u + (r30.u - r29.u), 1e-12);
    EXPECT_NEAR(above.y, r30.v + (r30.v - r29.v), 1e-12);

    // 0 K: infinite mired reads no row outside the table and gives non-numbers.
    const auto infinite = isotemperature_to_uv(std::numeric_limits<double>::infinity(), 0.0);
    // False for infinity and NaN alike, so either result passes.
    EXPECT_FALSE(std::isfinite(infinite.x));
}
