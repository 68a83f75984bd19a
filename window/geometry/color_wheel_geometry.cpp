/*
 * Computes where the three wheels, their knobs, ring sliders and labels lie, what a press selects
 * and what a drag makes of it, without drawing anything. layout_wheels gives the sizes that the
 * hit tests and drags need. select_at records the press point with the starting knob offset or
 * slider value, and the drag functions work from that record, not from the previous step. The
 * bitmap functions colour the wheel in a hue direction that shown_hue_of_knob_angle matches.
 */
#include "window/geometry/color_wheel_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wheel_geometry {

namespace {

constexpr double kPi = std::numbers::pi;

double distance(point a, point b) { return (a - b).length(); }

// The same length and direction as v, but no longer than limit.
point limit_length(point v, double limit) {
    const double length = v.length();
    if (length > limit && length > 0.0) return v * (limit / length);
    return v;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

double max_radius(double height) { return height * 0.5 - 40.0; }

// Above a width of 360 the radius grows by 0.15 per point, capped by the height: 460 by 250 gives
// min(85, 68) = 68, and 460 by 200 gives 60.
double calc_wheel_radius(double width, double height) {
    const double by_width = width < 360.0 ? 53.0 : 53.0 + 0.15 * (width - 360.0);
    return std::min(max_radius(height), by_width);
}

wheel_layout layout_wheels(double width, double height) {
    wheel_layout l;
    const double m = max_radius(height);
    const double r = calc_wheel_radius(width, height);
    l.radius = r;
    l.travel = r - 4.0;
    l.handle_radius = r / 6.0;
    l.used_width = std::min(width, 6.0 * m + 40.0);
    const double divisor = 6.0 * m - 260.0;
    // The gap runs from 2 at a used width of 300 to 12 at the full 6m + 40. The divisor is that
    // span and can be zero, hence the test. At 460 by 250, m is 85 and the gap is 160 / 250 * 10 +
    // 2 = 8.4.
    l.gap = divisor != 0.0 ? (l.used_width - 300.0) / divisor * 10.0 + 2.0 : 2.0;

    const double x0 = r + l.gap;
    const double x2 = l.used_width - l.gap - r;
    const double y0 = height - r - 2.0 * l.gap - 20.0;
    l.centres[0] = {x0, y0};
    l.centres[2] = {x2, y0};
    // The middle wheel has a smaller y than the outer two, or the same when the height is short:
    // at 460 by 250 it is 108 against 145.2.
    l.centres[1] = {(x0 + x2) * 0.5, std::min(r + 40.0, y0)};
    return l;
}

point label_origin(point centre, double radius, double label_width) {
    return {std::trunc(centre.x - label_width / 2.0 + 6.0), std::trunc(centre.y + radius + 5.0)};
}

point reset_point(const rect& label_frame) { return {label_frame.x + label_frame.width + 4.0, label_frame.y + 10.0}; }

point text_field_origin(point centre, double radius, double field_width) {
    const float ring = 1.2f * static_cast<float>(radius);
    return {centre.x - field_width / 2.0, centre.y - ring - 18.0};
}

rect hover_area(point centre, double radius) {
    return {centre.x - 0.85 * radius, centre.y - 1.4 * radius, 1.7 * radius, 2.8 * radius};
}

point knob_offset(double amount, double hue, double travel) {
    return {amount * travel * std::cos(hue), amount * travel * std::sin(hue)};
}

std::array<point, kWheelCount> knob_offsets(const ColorBallInfo& info, double travel) {
    return {knob_offset(info.s[0], info.s[1], travel), knob_offset(info.m[0], info.m[1], travel),
            knob_offset(info.h[0], info.h[1], travel)};
}

// Inverse of knob_offset: with travel 64, the offset (32, 0) gives amount 0.5 and hue 0. A centred
// knob gives hue 0, whatever hue it had before.
void amount_and_hue(point offset, double travel, double pair[2]) {
    // A knob beyond the travel (after a fine drag) gives an amount above 1; the host clamps the
    // parameter to its range.
    pair[0] = travel > 0.0 ? offset.length() / travel : 0.0;
    pair[1] = std::atan2(offset.y, offset.x);
}

ColorBallInfo ball_info(const std::array<point, kWheelCount>& offsets, double travel) {
    ColorBallInfo info{};
    amount_and_hue(offsets[0], travel, info.s);
    amount_and_hue(offsets[1], travel, info.m);
    amount_and_hue(offsets[2], travel, info.h);
    return info;
}

// 2.22 radians is about 127.2 degrees, so a direction of -90 degrees gives about 37.2. The result
// jumps across the negative x axis, from about 307.2 to -52.8, well away from the pointer's middle
// position.
double arc_angle(point p, point centre) {
    const point d = p - centre;
    return (std::atan2(d.y, d.x) + 2.22) / (2.0 * kPi) * 360.0;
}

double slider_value(const LGGInfo& lgg, int wheel) {
    // The modulo drops the offset that select_at adds, so a slider's lock code can be passed as it
    // is.
    switch (wheel % kFirstSliderCode) {
        case 0: return lgg.lift;
        case 1: return lgg.gamma;
        default: return lgg.gain;
    }
}

void set_slider_value(LGGInfo& lgg, int wheel, double value) {
    switch (wheel % kFirstSliderCode) {
        case 0: lgg.lift = value; break;
        case 1: lgg.gamma = value; break;
        default: lgg.gain = value; break;
    }
}

// Every disc is tried before any ring, so a disc wins where it overlaps a neighbour's ring. With
// radius 68 the disc reaches 64 and the ring lies between 68 and 81.6; the 4 points between them
// belong to neither.
selection_state select_at(point p, const wheel_layout& layout, const std::array<point, kWheelCount>& offsets,
                          const LGGInfo& lgg) {
    selection_state s;
    for (int i = 0; i < kWheelCount; ++i) {
        if (distance(p, layout.centres[i]) <= layout.travel) {
            s.lock = i;
            s.mouse_point = p;
            s.knob_point = offsets[i];
            // A press on the disc beside the knob also locks the wheel, but makes the following
            // drag a fine one.
            s.knob_selected = distance(p, layout.centres[i] + offsets[i]) <= layout.handle_radius;
            return s;
        }
    }
    for (int i = 0; i < kWheelCount; ++i) {
        const double d = distance(p, layout.centres[i]);
        const double a = arc_angle(p, layout.centres[i]);
        if (layout.radius < d && d < 1.2 * layout.radius && kArcAngleLow < a && a < kArcAngleHigh) {
            s.lock = kFirstSliderCode + i;
            s.mouse_point = p;
            s.slider_value = slider_value(lgg, i);
            return s;
        }
    }
    return s;
}

int reset_button_at(point p, const std::array<point, kWheelCount>& reset_points) {
    for (int i = 0; i < kWheelCount; ++i)
        if (distance(p, reset_points[i]) <= kResetHitRadius) return i;
    return -1;
}

bool drag_moves(point p, const selection_state& selection) {
    const point d = p - selection.mouse_point;
    return std::fabs(d.x) > kDragDeadZone || std::fabs(d.y) > kDragDeadZone;
}

// Only a drag of the knob itself is held within the travel: from (60, 0), a move of (10, 0) with
// travel 64 gives (64, 0). A fine drag adds the divided distance and may pass the travel.
point dragged_knob_offset(point p, const selection_state& selection, double travel) {
    const point moved = p - selection.mouse_point;
    if (!selection.knob_selected) return selection.knob_point + moved * (1.0 / kFineDragDivisor);
    return limit_length(moved + selection.knob_point, std::max(travel, 0.0));
}

bool dragged_slider_value(point p, point centre, const selection_state& selection, double& value) {
    const double a = arc_angle(p, centre);
    if (!(kArcAngleLow < a && a < kArcAngleHigh)) return false;
    const double a0 = arc_angle(selection.mouse_point, centre);
    // From 0.5, a turn of 7.6 degrees gives (7.6 + 40 - 2) / 76 = 0.6. Outside the arc the
    // function has already returned false and left value as it was.
    value = clamp01((a - a0 + 80.0 * selection.slider_value - 2.0) / 76.0);
    return true;
}

double pointer_rotation_degrees(double value) { return static_cast<double>(static_cast<float>(value)) * 80.0 - 40.0; }

// At 0.5 the triangle points straight towards smaller y, with its apex at 1.2 radii and its base
// at one; 0 and 1 turn it by -40 and 40 degrees.
std::array<point, 3> pointer_triangle(point centre, double radius, double value) {
    const double t = pointer_rotation_degrees(value) * kPi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    auto turn = [&](point q) {
        const point d = q - centre;
        return point{centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
    };
    const point apex{centre.x, centre.y - 1.2 * radius};
    const point left{centre.x - 0.1 * radius, centre.y - radius};
    const point right{centre.x + 0.1 * radius, centre.y - radius};
    return {turn(apex), turn(left), turn(right)};
}

double slider_display_number(double value) { return (static_cast<double>(static_cast<float>(value)) - 0.5) * 200.0; }

double clamp_typed_number(double typed) {
    // std::clamp would hand NaN through, because its comparisons with NaN are false.
    if (std::isnan(typed)) return 0.0;
    return std::clamp(typed, -100.0, 100.0);
}

// Inverse of slider_display_number between -100 and 100: 50 gives 0.75, which shows as 50 again.
double slider_value_from_text(double typed) { return (clamp_typed_number(typed) + 100.0) / 200.0; }

double bitmap_hue(double dx, double dy) {
    // Kept below 1 so that hue times 6 stays within the sectors 0 to 5.
    double hue = std::min((std::atan2(dx, dy) + kPi) / (2.0 * kPi), 0.99999988);
    return hue > 0.0 ? hue : 0.0;
}

void hsb_to_rgb(double hue, double saturation, double brightness, double rgb[3]) {
    const double h6 = hue * 6.0;
    const int sector = std::min(5, static_cast<int>(std::floor(h6)));
    const double f = h6 - sector;
    const double p = brightness * (1.0 - saturation);
    const double q = brightness * (1.0 - saturation * f);
    const double t = brightness * (1.0 - saturation * (1.0 - f));
    const double v = brightness;
    switch (sector) {
        case 0: rgb[0] = v, rgb[1] = t, rgb[2] = p; break;
        case 1: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
        case 2: rgb[0] = p, rgb[1] = v, rgb[2] = t; break;
        case 3: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
        case 4: rgb[0] = t, rgb[1] = p, rgb[2] = v; break;
        default: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
    }
}

rgba8 color_at_point(int x, int y) {
    const double dx = x - kBitmapRadius;
    const double dy = y - kBitmapRadius;
    const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // Pixels from the radius outwards are fully transparent. The centre has saturation 0 and comes
    // out as the grey 204, 204, 204.
    if (r >= static_cast<float>(kBitmapRadius)) return {0, 0, 0, 0};
    double saturation = std::min(static_cast<double>(r) / kBitmapRadius, 1.0);
    if (!(saturation > 0.0)) saturation = 0.0;
    double rgb[3];
    hsb_to_rgb(bitmap_hue(dx, dy), saturation, 0.8, rgb);
    auto byte = [](double c) { return static_cast<std::uint8_t>(c * 255.0); };
    return {byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), 255};
}

// Agrees with bitmap_hue when the bitmap's rows run against the knob's y axis: angle 0 gives 0.75,
// as does a pixel with dx > 0 and dy = 0.
double shown_hue_of_knob_angle(double angle) {
    double h = std::fmod((angle + 1.5 * kPi) / (2.0 * kPi), 1.0);
    // fmod keeps the sign of its dividend, so an angle below -1.5 pi would otherwise give a
    // negative hue.
    if (h < 0.0) h += 1.0;
    return h;
}

}  // namespace wheel_geometry
