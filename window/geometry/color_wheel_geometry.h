#pragma once
// The geometry of the three colour wheels and their arc sliders: where the wheels sit in a box
// of a given size, where each knob sits for an amount and a hue, what a mouse-down selects and
// what a drag sets. All coordinates are the box's own, y growing upwards. Wheel 0 is shadows
// (with lift), wheel 1 mid-tones (with gamma), wheel 2 highlights (with gain).

#include "maths/vector2.h"
#include "state_record/grading_values.h"

#include <array>
#include <cstdint>

namespace wheel_geometry {

using point = math::vector2<double>;

inline constexpr int kWheelCount = 3;
// A selection code: 0 to 2 a wheel, 3 to 5 the arc slider of wheel code - 3, -1 nothing.
inline constexpr int kNoSelection = -1;
inline constexpr int kFirstSliderCode = 3;

// The side of the wheel bitmap and the radius it is drawn for.
inline constexpr int kWheelBitmapSide = 320;
inline constexpr double kBitmapRadius = 160.0;

// The arc slider's angle window: positions whose arc angle lies outside it do not drag.
inline constexpr double kArcAngleLow = -10.0;
inline constexpr double kArcAngleHigh = 86.0;

// A mouse position closer than this to the mouse-down point on both axes changes nothing.
inline constexpr double kDragDeadZone = 0.01;
// A drag that did not grab the knob moves it by the mouse's travel divided by this.
inline constexpr double kFineDragDivisor = 15.0;
// How close to a reset point a click presses that reset button.
inline constexpr double kResetHitRadius = 10.0;

// The wheels' size and places in a box of width w and height h.
struct wheel_layout {
    double radius = 0;         // R
    double travel = 0;         // how far a knob may move from the centre: R - 4
    double handle_radius = 0;  // the knob's grab radius: R / 6
    double gap = 0;            // the margin around the outer wheels
    double used_width = 0;     // the width the three wheels spread over
    std::array<point, kWheelCount> centres{};
};

// H / 2 - 40: the largest radius the box's height allows.
double max_radius(double height);
// The smaller of max_radius and (53 below a width of 360, else 53 + 0.15 (w - 360)).
double calc_wheel_radius(double width, double height);
// The layout of a box of that size. Needs a box taller than about 167 points; a shorter box
// gives a layout without meaning (but finite numbers when the gap's divisor is not zero).
wheel_layout layout_wheels(double width, double height);

// A rectangle: origin (lower-left in y-up coordinates) and size.
struct rect {
    double x = 0, y = 0, width = 0, height = 0;
};

// The origin of the label above wheel centre c, for a label of width label_width; both
// coordinates truncated to whole points.
point label_origin(point centre, double radius, double label_width);
// The reset point of a wheel, from its label's frame (a zero frame when the label is missing).
point reset_point(const rect& label_frame);
// The origin of the text field under the arc slider of wheel centre c.
point text_field_origin(point centre, double radius, double field_width);
// The hover area of a wheel: from (cx - 0.85R, cy - 1.4R), 1.7R wide and 2.8R high.
rect hover_area(point centre, double radius);

// Knob offset from the wheel's centre for an amount and a hue (radians).
point knob_offset(double amount, double hue, double travel);
// The three knob offsets of a wheel value: wheel 0 from s, 1 from m, 2 from h.
std::array<point, kWheelCount> knob_offsets(const ColorBallInfo& info, double travel);
// The amount (|k| / travel, above 1 for a knob beyond the travel) and hue (atan2, -pi..pi) of
// one knob offset; a zero travel gives amount 0.
void amount_and_hue(point offset, double travel, double pair[2]);
// The wheel value of three knob offsets (the inverse of knob_offsets).
ColorBallInfo ball_info(const std::array<point, kWheelCount>& offsets, double travel);

// The angle in degrees by which an arc slider measures position p around its wheel's centre:
// (atan2(dy, dx) + 2.22) / 2 pi x 360.
double arc_angle(point p, point centre);
// The lift, gamma or gain of an arc slider (code 3, 4, 5 or the wheel index 0, 1, 2).
double slider_value(const LGGInfo& lgg, int wheel);
void set_slider_value(LGGInfo& lgg, int wheel, double value);

// The state of one drag, from mouse-down to mouse-up.
struct selection_state {
    int lock = kNoSelection;
    point mouse_point{-1, -1};
    point knob_point{-1, -1};
    double slider_value = -1.0;
    bool knob_selected = false;
};

// What a mouse-down at p selects: the first wheel whose centre lies within the travel (and the
// knob itself when p lies within the handle radius of it), else the first arc slider whose ring
// R < d < 1.2R holds p at an arc angle within (-10, 86), else nothing.
selection_state select_at(point p, const wheel_layout& layout, const std::array<point, kWheelCount>& offsets,
                          const LGGInfo& lgg);

// The index of the reset button that a click at p presses (the first within reach), or -1.
int reset_button_at(point p, const std::array<point, kWheelCount>& reset_points);

// Whether a drag position changes anything: it must lie more than the dead zone away from the
// mouse-down point on at least one axis.
bool drag_moves(point p, const selection_state& selection);

// The knob offset of a wheel drag to p. A drag that grabbed the knob follows the mouse, keeping
// the grab offset, and stops at the travel. Any other drag moves the knob by the mouse's travel /
// 15 with no limit, so a fine drag can take the amount above 1; the host clamps the parameter to
// its range.
point dragged_knob_offset(point p, const selection_state& selection, double travel);

// The value of an arc slider dragged to p: clamp((a - a0 + 80 b - 2) / 76, 0, 1) with a and a0
// the arc angles of p and the mouse-down point and b the value at mouse-down. Answers false
// (and leaves value alone) when p's arc angle lies outside (-10, 86).
bool dragged_slider_value(point p, point centre, const selection_state& selection, double& value);

// Where the arc slider's pointer of a value v points: the angle in degrees (counter-clockwise,
// y up) by which the straight-down pointer is turned: v x 80 - 40, v taken in single precision.
double pointer_rotation_degrees(double value);
// The pointer triangle for value v, turned about the centre: apex, then the two base corners.
std::array<point, 3> pointer_triangle(point centre, double radius, double value);

// The text shown for an arc value: (value - 0.5) x 200 in "%1.0f", the value in single precision.
double slider_display_number(double value);
// The arc value of a typed number: clamped to [-100, 100], then (t + 100) / 200.
double slider_value_from_text(double typed);
double clamp_typed_number(double typed);

// One pixel of the wheel bitmap (column x, row y, row 0 at the top): red, green, blue, alpha.
struct rgba8 {
    std::uint8_t r, g, b, a;
};
rgba8 color_at_point(int x, int y);
// The wheel bitmap's hue at a column and row: min((atan2(dx, dy) + pi) / 2 pi, 0.99999988).
double bitmap_hue(double dx, double dy);
// A device colour of hue, saturation and brightness (each 0..1), as red, green, blue.
void hsb_to_rgb(double hue, double saturation, double brightness, double rgb[3]);
// The hue (0..1 of a turn) that the wheel shows at a knob angle (radians, y up): the colour a
// knob pointing there stands for. (angle + 3 pi / 2) / 2 pi, wrapped into [0, 1).
double shown_hue_of_knob_angle(double angle);

}  // namespace wheel_geometry
