/*
 * Checks how the black, mid and white handles of a levels strip are placed, picked and dragged.
 * Drawing and grabbing map a value to x by different formulas, and dragging uses the scale of the
 * grab positions. A drag takes the levels before the move and returns new ones, keeping the
 * handles in order and inside 0 to 1.
 */
#include "window/geometry/levels_geometry.h"

#include <gtest/gtest.h>

using namespace levels_geometry;

TEST(LevelsHandles, DrawnAndGrabbedPositionsDiffer) {
    // Drawn positions are 20 + value * (width - 40), grab positions 22 + value * (width - 43). At
    // 400 points the two differ by 2 at black, 0.5 in the middle and -1 at white.
    EXPECT_DOUBLE_EQ(drawn_x(0.5, 400), 200);
    EXPECT_DOUBLE_EQ(grab_x(0.5, 400), 200.5);
    EXPECT_DOUBLE_EQ(drawn_x(0, 400), 20);
    EXPECT_DOUBLE_EQ(grab_x(0, 400), 22);
    EXPECT_DOUBLE_EQ(drawn_x(1, 400), 380);
    EXPECT_DOUBLE_EQ(grab_x(1, 400), 379);
    const auto poly = pointer_polygon(0.5, 400);
    EXPECT_EQ(poly[0].x, 200);
    EXPECT_EQ(poly[0].y, 0);
    EXPECT_EQ(poly[2].x - poly[3].x, 13);
    EXPECT_EQ(poly[2].y, 12);
}

TEST(LevelsHandles, HitTest) {
    const LevelsInfo neutral{0, 0.5, 1};  // grabbed at 22, 200.5, 379 on a 400-point strip
    struct row {
        LevelsInfo levels;
        // Reach is less than 22 points, so 43.9 still grabs black at 22 while 44 does not. At
        // 200.5 black and white are both 178.5 away, yet mid is hit because it alone is nearest.
        double x;
        int expected;
    };
    // clang-format off
    const row rows[] = {
        {neutral, 22, black},   {neutral, 0.5, black},   {neutral, 43.9, black}, {neutral, 44, none},
        {neutral, 200.5, mid},  {neutral, 179, mid},     {neutral, 178.5, none}, {neutral, 379, white},
        {neutral, 400, white},  {neutral, 357.1, white},
        // Equal nearest distances hit nothing; a tie between two farther ones does not matter.
        {{0.5, 0.5, 1}, 200.5, none},
        // Handles grabbed at 22, 44.3125 and 66.625.
        {{0.0, 0.0625, 0.125}, 33.15625, none},  // halfway between black and mid
        {{0.0, 0.0625, 0.125}, 55.46875, none},  // halfway between mid and white
        {{0.0, 0.0625, 0.125}, 50, mid},
        {{0.0, 0.0625, 0.125}, 64, white},
        {{0.0, 0.0625, 0.125}, 25, black},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.levels.b << " " << r.levels.m << " " << r.levels.w << " at " << r.x);
        EXPECT_EQ(hit_test(r.x, r.levels, 400), r.expected);
    }
}

TEST(LevelsHandles, Drags) {
    const double w = 400, unit = 357;  // a drag of 357 points moves a value by 1
    struct row {
        const char* what;
        LevelsInfo before;
        int handle;
        double dx;
        LevelsInfo after;
    };
    // Moving black or white keeps the mid's share of the range, (m - b) / (w - b). The limit uses
    // the mid from before the move: from {0.1, 0.3, 1} black stops at 0.29, then the mid moves on
    // to about 0.448. With black equal to white that share would be 0 / 0, so the mid is put on
    // black.
    const row rows[] = {
        {"black to 0.2 keeps the mid's place", {0, 0.5, 1}, black, 0.2 * unit, {0.2, 0.6, 1}},
        {"then white to 0.8", {0.2, 0.6, 1}, white, -0.2 * unit, {0.2, 0.5, 0.8}},
        {"black past the mid stops 0.01 below it",
         {0.1, 0.3, 1},
         black,
         0.5 * unit,
         {0.29, 0.29 + 0.71 * (0.2 / 0.9), 1}},
        {"white below the mid stops 0.01 above it", {0, 0.6, 0.9}, white, -0.5 * unit, {0, (0.61) * (0.6 / 0.9), 0.61}},
        {"black below 0 clamps", {0.05, 0.5, 1}, black, -unit, {0, 0.45 / 0.95, 1}},
        {"white above 1 clamps", {0, 0.5, 0.9}, white, unit, {0, 0.5 / 0.9, 1}},
        {"mid towards white stops 0.01 short", {0, 0.5, 0.8}, mid, unit, {0, 0.79, 0.8}},
        {"mid towards black stops 0.01 short", {0.3, 0.5, 1}, mid, -unit, {0.3, 0.31, 1}},
        {"black = white puts the mid on black", {0.5, 0.5, 0.5}, black, -0.1 * unit, {0.4, 0.4, 0.5}},
        {"white drag with black = white", {0.5, 0.4, 0.5}, white, 0.1 * unit, {0.5, 0.5, 0.6}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows are independent: each drag starts from its own levels, and dx is the whole
        // distance moved, not a pointer position.
        const LevelsInfo out = drag(r.before, r.handle, r.dx, w);
        EXPECT_NEAR(out.b, r.after.b, 1e-12);
        EXPECT_NEAR(out.m, r.after.m, 1e-12);
        EXPECT_NEAR(out.w, r.after.w, 1e-12);
    }
}
