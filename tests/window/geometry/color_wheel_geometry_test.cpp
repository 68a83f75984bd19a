#include "window/geometry/color_wheel_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace wheel_geometry;

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

TEST(WheelLayout, FollowsTheFormulaForEveryBoxSize) {
    struct row {
        double width, height;
        double radius, gap;
        double x0, x1, x2, y_outer, y_mid;
    };
    // 400 x 300: M = 110, so the gap's divisor 6M - 260 is 400 and the gap (400 - 300) / 400 x 10
    // + 2 = 4.5 (not 100 / 440 x 10 + 2).
    const row rows[] = {
        {400, 300, 59, 4.5, 63.5, 200, 336.5, 212, 99},
        // Wide: the wheels keep within the first 6M + 40 = 700 points and the gap is 12.
        {800, 300, 110, 12, 122, 350, 578, 146, 146},
        {700, 300, 104, 12, 116, 350, 584, 152, 144},
        // 300 wide: gap 2, radius 53 (under 360 the width gives 53).
        {300, 300, 53, 2, 55, 150, 245, 223, 93},
        // 450 wide and 260 high: M = 90, radius min(90, 53 + 13.5).
        {450, 260, 66.5, 2 + (450 - 300) / (540.0 - 260) * 10, 0, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << " x " << r.height);
        const wheel_layout l = layout_wheels(r.width, r.height);
        EXPECT_DOUBLE_EQ(l.radius, r.radius);
        EXPECT_DOUBLE_EQ(l.travel, r.radius - 4);
        EXPECT_DOUBLE_EQ(l.handle_radius, r.radius / 6);
        EXPECT_DOUBLE_EQ(l.gap, r.gap);
        if (r.x0 == 0) continue;
        EXPECT_DOUBLE_EQ(l.centres[0].x, r.x0);
        EXPECT_DOUBLE_EQ(l.centres[1].x, r.x1);
        EXPECT_DOUBLE_EQ(l.centres[2].x, r.x2);
        EXPECT_DOUBLE_EQ(l.centres[0].y, r.y_outer);
        EXPECT_DOUBLE_EQ(l.centres[2].y, r.y_outer);
        EXPECT_DOUBLE_EQ(l.centres[1].y, r.y_mid);
        EXPECT_LE(l.centres[2].x + l.radius, std::min(r.width, 6 * max_radius(r.height) + 40));
    }
}

TEST(WheelLayout, LabelsResetPointsFieldsAndHoverAreas) {
    // Label origin truncated to whole points; the reset point to the label's right.
    const point label = label_origin({63.5, 212}, 59, 60.6);
    EXPECT_EQ(label, (point{39, 276}));
    EXPECT_EQ(reset_point({39, 276, 60, 17}), (point{103, 286}));
    EXPECT_EQ(reset_point({}), (point{4, 10}));
    // The field sits 1.2R (single precision) + 18 below the centre.
    const point field = text_field_origin({200, 99}, 59, 40);
    EXPECT_DOUBLE_EQ(field.x, 180);
    EXPECT_DOUBLE_EQ(field.y, 99 - static_cast<double>(1.2f * 59.0f) - 18);
    const rect hover = hover_area({100, 100}, 50);
    EXPECT_DOUBLE_EQ(hover.x, 57.5);
    EXPECT_DOUBLE_EQ(hover.y, 30);
    EXPECT_DOUBLE_EQ(hover.width, 85);
    EXPECT_DOUBLE_EQ(hover.height, 140);
}

TEST(WheelKnobs, PushAndReadBackAreInverse) {
    const double travel = 55;
    struct row {
        double amount, hue;
        double x, y;
    };
    const row rows[] = {
        {1, 0, 55, 0}, {0.5, kPi / 2, 0, 27.5}, {0.25, kPi, -13.75, 0}, {1, -kPi / 2, 0, -55}, {0, 1.0, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.amount << " at " << r.hue);
        const point k = knob_offset(r.amount, r.hue, travel);
        EXPECT_NEAR(k.x, r.x, 1e-12);
        EXPECT_NEAR(k.y, r.y, 1e-12);
        double pair[2];
        amount_and_hue(k, travel, pair);
        EXPECT_NEAR(pair[0], r.amount, 1e-12);
        if (r.amount > 0) {
            EXPECT_NEAR(std::remainder(pair[1] - r.hue, 2 * kPi), 0, 1e-12);
        }
    }
    // Wheel 0 is shadows, 1 mid-tones, 2 highlights.
    const ColorBallInfo info{{0.3, 1.0}, {0.6, -2.0}, {0.9, 3.0}};
    const auto offsets = knob_offsets(info, travel);
    EXPECT_NEAR(offsets[0].length(), 0.9 * travel, 1e-12);
    EXPECT_NEAR(offsets[1].length(), 0.6 * travel, 1e-12);
    EXPECT_NEAR(offsets[2].length(), 0.3 * travel, 1e-12);
    const ColorBallInfo back = ball_info(offsets, travel);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(back.h[i], info.h[i], 1e-12);
        EXPECT_NEAR(back.m[i], info.m[i], 1e-12);
        EXPECT_NEAR(back.s[i], info.s[i], 1e-12);
    }
}

TEST(WheelKnobs, AKnobBeyondTheTravelGivesAnAmountAboveOne) {
    double pair[2];
    amount_and_hue({80, 0}, 55, pair);  // a knob left beyond the travel; the host clamps it
    EXPECT_DOUBLE_EQ(pair[0], 80.0 / 55.0);
    amount_and_hue({3, 4}, 0, pair);  // a degenerate box
    EXPECT_EQ(pair[0], 0.0);
}

TEST(WheelSelection, PicksKnobWheelArcOrNothing) {
    const wheel_layout l = layout_wheels(400, 300);  // R 59, travel 55, centres as above
    const std::array<point, 3> offsets{point{10, 0}, point{0, 0}, point{0, -20}};
    const LGGInfo lgg{0.25, 0.5, 0.75};
    struct row {
        point p;
        int lock;
        bool knob;
    };
    const double below = -1.1 * 59;  // inside the ring R..1.2R, straight down
    const row rows[] = {
        {{63.5 + 10, 212}, 0, true},         // on the shadows knob
        {{63.5 + 40, 212}, 0, false},        // elsewhere on the shadows wheel
        {{200, 99}, 1, true},                // the mid-tones knob at the centre
        {{336.5, 212 - 20 + 9}, 2, true},    // within the handle radius 59/6 of the knob
        {{336.5, 212 - 20 + 10}, 2, false},  // just outside it
        {{63.5, 212 + below}, 3, false},     // lift arc
        {{200, 99 + below}, 4, false},       // gamma arc
        {{336.5, 212 + below}, 5, false},    // gain arc
        {{200, 99 - below}, -1, false},      // the ring above the wheel is not an arc
        {{5, 5}, -1, false},                 // nowhere
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.p.x << ", " << r.p.y);
        const selection_state s = select_at(r.p, l, offsets, lgg);
        EXPECT_EQ(s.lock, r.lock);
        EXPECT_EQ(s.knob_selected, r.knob);
        const point expected_mouse = r.lock >= 0 ? r.p : point{-1, -1};
        EXPECT_EQ(s.mouse_point, expected_mouse);
        if (r.lock >= 0 && r.lock < 3) {
            EXPECT_EQ(s.knob_point, offsets[r.lock]);
        }
        if (r.lock >= 3) {
            EXPECT_EQ(s.slider_value, slider_value(lgg, r.lock - 3));
        }
    }
}

TEST(WheelDrag, GrabbedKnobFollowsTheMouseUpToTheTravel) {
    selection_state s;
    s.lock = 0;
    s.mouse_point = {100, 100};
    s.knob_point = {5, 5};
    s.knob_selected = true;
    EXPECT_EQ(dragged_knob_offset({110, 90}, s, 55), (point{15, -5}));
    // Far outside the wheel: stops at the travel, amount 1.
    const point far = dragged_knob_offset({1100, 100}, s, 55);
    EXPECT_NEAR(far.length(), 55, 1e-12);
    double pair[2];
    amount_and_hue(far, 55, pair);
    EXPECT_DOUBLE_EQ(pair[0], 1.0);
}

TEST(WheelDrag, FineDragMovesAFifteenthWithNoLimitToTheTravel) {
    selection_state s;
    s.lock = 1;
    s.mouse_point = {100, 100};
    s.knob_point = {0, 0};
    EXPECT_EQ(dragged_knob_offset({250, 100}, s, 55), (point{10, 0}));  // 150 points move 10
    s.knob_point = {50, 0};
    const point beyond = dragged_knob_offset({250, 100}, s, 55);  // leaves the wheel
    EXPECT_NEAR(beyond.x, 60, 1e-12);
    EXPECT_NEAR(beyond.y, 0, 1e-12);
    double pair[2];
    amount_and_hue(beyond, 55, pair);
    EXPECT_DOUBLE_EQ(pair[0], 60.0 / 55.0);  // an amount above 1, for the host to clamp
}

TEST(ArcSlider, DragsFromTheMouseDownState) {
    const point c{200, 99};
    const double r = 1.1 * 59;
    auto at_angle = [&](double degrees) {  // a point whose arc angle is `degrees`
        const double t = degrees / 360.0 * 2 * kPi - 2.22;
        return point{c.x + r * std::cos(t), c.y + r * std::sin(t)};
    };
    selection_state s;
    s.lock = 4;
    s.mouse_point = at_angle(37);
    s.slider_value = 0.5;

    // Within 0.01 on both axes: no move.
    EXPECT_FALSE(drag_moves(s.mouse_point + point{0.01, -0.01}, s));
    EXPECT_TRUE(drag_moves(s.mouse_point + point{0.02, 0}, s));

    struct row {
        double degrees, b, value;
    };
    const row rows[] = {
        {37, 0.25, (80 * 0.25 - 2) / 76},  // same angle: (80 b - 2) / 76, about 0.237
        {37 + 38, 0.5, 1.0},
        {37 - 38, 0.5, 0.0},
        {37 + 100, 0.5, -1},  // outside (-10, 86): no change
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.degrees);
        s.slider_value = rw.b;
        double value = -1;
        const bool moved = dragged_slider_value(at_angle(rw.degrees), c, s, value);
        EXPECT_EQ(moved, rw.value >= 0);
        EXPECT_NEAR(value, rw.value, 1e-9);
    }
    EXPECT_NEAR((80 * 0.25 - 2) / 76, 0.237, 0.001);
}

TEST(ArcSlider, PointerSweepsTheWedge) {
    const point c{0, 0};
    struct row {
        double value;
        double degrees;  // direction of the apex from the centre, counter-clockwise from +x
    };
    const row rows[] = {{0, 230}, {0.5, 270}, {1, 310}, {0.25, 250}};
    for (const row& r : rows) {
        const auto tri = pointer_triangle(c, 50, r.value);
        const double t = r.degrees * kPi / 180;
        EXPECT_NEAR(tri[0].x, 60 * std::cos(t), 1e-4);
        EXPECT_NEAR(tri[0].y, 60 * std::sin(t), 1e-4);
        // The base lies on the wheel's rim, 0.1R each side of the pointer's line.
        EXPECT_NEAR(tri[1].length(), std::hypot(50, 5), 1e-9);
        EXPECT_NEAR(tri[2].length(), std::hypot(50, 5), 1e-9);
    }
}

TEST(ArcSlider, TypedAndShownNumbers) {
    struct row {
        double typed, value, shown;
    };
    const row rows[] = {{150, 1.0, 100}, {-20, 0.4, -20}, {0, 0.5, 0}, {-300, 0.0, -100}, {NAN, 0.5, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        EXPECT_DOUBLE_EQ(slider_value_from_text(r.typed), r.value);
        EXPECT_DOUBLE_EQ(clamp_typed_number(r.typed), r.shown);
    }
    EXPECT_NEAR(slider_display_number(0.237), -52.6, 1e-4);
    EXPECT_EQ(slider_display_number(0.75), 50);
}

TEST(ResetButtons, ClickWithinTenPointsPressesTheFirst) {
    const std::array<point, 3> resets{point{100, 200}, point{105, 200}, point{300, 200}};
    EXPECT_EQ(reset_button_at({103, 200}, resets), 0);  // both in reach: the first
    EXPECT_EQ(reset_button_at({112, 200}, resets), 1);
    EXPECT_EQ(reset_button_at({300, 210}, resets), 2);
    EXPECT_EQ(reset_button_at({300, 211}, resets), -1);
}

TEST(WheelBitmap, PixelsOfThePicture) {
    // Outside the disc: transparent black.
    const rgba8 corner = color_at_point(0, 0);
    EXPECT_EQ(corner.a, 0);
    EXPECT_EQ(corner.r, 0);
    const rgba8 edge = color_at_point(160, 0);  // r = 160
    EXPECT_EQ(edge.a, 0);
    // The centre is grey at brightness 0.8: 204.
    const rgba8 centre = color_at_point(160, 160);
    EXPECT_EQ(centre.r, 204);
    EXPECT_EQ(centre.g, 204);
    EXPECT_EQ(centre.b, 204);
    EXPECT_EQ(centre.a, 255);
    // Top row (row 0 is the top) is red, bottom cyan, right violet-blue, left yellow-green.
    const rgba8 top = color_at_point(160, 1);
    EXPECT_EQ(top.r, 204);
    EXPECT_LE(top.g, 2);
    EXPECT_LE(top.b, 2);
    const rgba8 bottom = color_at_point(160, 319);
    EXPECT_LE(bottom.r, 2);
    EXPECT_EQ(bottom.g, 204);
    EXPECT_EQ(bottom.b, 204);
    const rgba8 right = color_at_point(319, 160);
    EXPECT_EQ(right.b, 204);
    EXPECT_GT(right.r, 95);
    EXPECT_LT(right.r, 110);
    EXPECT_LE(right.g, 2);
}

TEST(WheelBitmap, ShowsUnderEachKnobTheHueTheKnobStandsFor) {
    // A knob at angle t (y up) sits over the bitmap pixel (160 + 150 cos t, 160 - 150 sin t):
    // its colour is the hue (t + 3 pi / 2) / 2 pi, which is the hue the colour-wheel kernel
    // pushes the image towards. So a knob pushed up, over red, makes the image redder.
    for (int step = 0; step < 24; ++step) {
        const double t = -kPi + step * (2 * kPi / 24) + 0.01;
        SCOPED_TRACE(t);
        const int x = static_cast<int>(std::lround(160 + 150 * std::cos(t)));
        const int y = static_cast<int>(std::lround(160 - 150 * std::sin(t)));
        const rgba8 px = color_at_point(x, y);
        const double dx = x - 160.0, dy = y - 160.0;
        double expected[3];
        hsb_to_rgb(shown_hue_of_knob_angle(t), std::sqrt(dx * dx + dy * dy) / 160, 0.8, expected);
        EXPECT_NEAR(px.r, expected[0] * 255, 3.5);
        EXPECT_NEAR(px.g, expected[1] * 255, 3.5);
        EXPECT_NEAR(px.b, expected[2] * 255, 3.5);
    }
    EXPECT_NEAR(shown_hue_of_knob_angle(kPi / 2), 0.0, 1e-12);  // up: red
    EXPECT_NEAR(shown_hue_of_knob_angle(0), 0.75, 1e-12);
}
