// The colour wheels through synthetic mouse sequences: undo groups and reports of each gesture,
// typed values, host pushes and probes of the picture.
#include "platform/ui/nib_object.h"
#include "tests/window/qt_test_environment.h"
#include "tests/window/window_tools_environment.h"
#include "window/color_correction_panel.h"
#include "window/geometry/color_wheel_geometry.h"
#include "window/gradient_slider_cell.h"
#include "window/hover_button.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

using wheel_geometry::point;
using wintest::events;

constexpr double kPi = std::numbers::pi;

// Takes three numbers whatever the format uses; printf ignores arguments left over, so "saturation
// %.0f" can be given two zeros.
std::string format(const char* fmt, double a, double b, double c) {
    char text[128];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

// Copies the structures it is handed, so a test can read them after the call. The wheels are
// logged without numbers; tests compare the copy instead, with a tolerance far finer than the text
// would allow.
struct RecordingOwner : ColorCorrectionOwner {
    ColorBallInfo balls{};
    LGGInfo lgg{};
    double saturation = -1;
    void colorSaturationChanged(double value) override {
        saturation = value;
        wintest::log(format("saturation %.0f", value, 0, 0));
    }
    void ballsChanged(ColorBallInfo* info) override {
        balls = *info;
        wintest::log("balls");
    }
    void lggChanged(LGGInfo* info) override {
        lgg = *info;
        wintest::log(format("lgg %.3f %.3f %.3f", info->lift, info->gamma, info->gain));
    }
};

// Drives the wheels with mouse events in a shown window. Points are given with y up, as the
// geometry code has them, and are converted to Qt's y-down pixels at the last moment.
class ColourWheels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(wintest::record(), nullptr);
        host.resize(438, 330);
        panel = new ColorCorrectionPanel(&host);
        panel->setGeometry(0, 0, 438, 330);
        ui::awakeFromNib(&host);
        panel->setOwner(&owner);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        box = panel->colorBalls;
        events().clear();
    }

    // A point of the box (y up) in Qt's coordinates of the box, and the y-up point it stands for.
    QPoint qt(point p) const { return QPoint(int(std::lround(p.x)), int(std::lround(box->height() - p.y))); }
    // Mouse events carry whole pixels, so the panel sees a slightly different point from the one
    // asked for. In a box 200 high, y = 57.3 becomes row 143 and stands for 57.0. Expected values
    // must be worked out from this point, or the fine tolerances would fail.
    point snapped(point p) const {
        const QPoint q = qt(p);
        return {double(q.x()), box->height() - double(q.y())};
    }

    void press(point p) { QTest::mousePress(box, Qt::LeftButton, {}, qt(p)); }
    void move(point p) { QTest::mouseMove(box, qt(p)); }
    void release(point p) { QTest::mouseRelease(box, Qt::LeftButton, {}, qt(p)); }

    RecordingOwner owner;  // outlives the panel
    QWidget host;
    ColorCorrectionPanel* panel = nullptr;
    ColorBallsBox* box = nullptr;
};

TEST_F(ColourWheels, LaysOutTheWheelsByTheFormula) {
    const auto layout = wheel_geometry::layout_wheels(box->width(), box->height());
    EXPECT_DOUBLE_EQ(box->wheelRadius(), layout.radius);
    // The knob's centre stops 4 short of the wheel's edge. Amounts are fractions of this travel,
    // not of the radius.
    EXPECT_DOUBLE_EQ(box->wheelTravel(), layout.radius - 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(box->centerPoints()[i], layout.centres[i]) << i;
    // The text fields sit under the arcs, the labels above the wheels.
    const QRectF field = ui::frame(box->midTxt);
    EXPECT_NEAR(field.center().x(), layout.centres[1].x, 1.0);
    // With y pointing up, "under" means that the field's top edge is lower than the bottom of the
    // arc's area.
    EXPECT_LT(field.y() + field.height(), layout.centres[1].y - 1.2 * layout.radius);
    EXPECT_GT(ui::frame(box->shadowsLabel).y(), layout.centres[0].y + layout.radius);
}

// The press opens the group without a report, the two moves and the release report once each, and
// the group closes after the last of them. The other two wheels must stay at zero.
TEST_F(ColourWheels, AKnobDragIsOneUndoGroupReportingEveryStep) {
    const point c = box->centerPoints()[0];  // shadows; the knob sits at the centre
    press(c);
    move(c + point{20, 0});
    move(c + point{0, 40});
    release(c + point{0, 40});
    const std::vector<std::string> expected{"start ColorWheels", "balls", "balls", "balls", "end ColorWheels"};
    EXPECT_EQ(events(), expected);
    const point grabbed = snapped(c);
    // The drag is measured from the point where the knob was grabbed, so both ends are taken after
    // rounding to pixels.
    const point last = snapped(c + point{0, 40}) - grabbed;
    // A wheel's pair is an amount, the knob's distance over the travel, and an angle in radians
    // counted from the right.
    EXPECT_NEAR(owner.balls.s[0], last.length() / box->wheelTravel(), 1e-12);
    EXPECT_NEAR(owner.balls.s[1], std::atan2(last.y, last.x), 1e-12);
    EXPECT_EQ(owner.balls.m[0], 0.0);
    EXPECT_EQ(owner.balls.h[0], 0.0);
}

TEST_F(ColourWheels, AKnobDraggedFarOutsideStopsAtFullAmount) {
    const point c = box->centerPoints()[2];
    press(c);
    move(c + point{-200, 0});
    release(c + point{-200, 0});
    EXPECT_DOUBLE_EQ(owner.balls.h[0], 1.0);
    // On the negative x axis the angle may come out as +pi or -pi, depending on the sign of a zero
    // y; both mean the same direction.
    EXPECT_NEAR(std::fabs(owner.balls.h[1]), kPi, 1e-9);
    EXPECT_NEAR(box->knobPositions()[2].length(), box->wheelTravel(), 1e-9);
}

// A press on the wheel but away from the knob starts a fine drag: 150 pixels of mouse give 10 of
// knob. Unlike a direct drag of the knob, it is not held at the rim.
TEST_F(ColourWheels, AFineDragMovesTheKnobAFifteenthWithNoLimitToTheTravel) {
    const point c = box->centerPoints()[1];
    const point start = c + point{30, 0};  // on the wheel, away from the knob
    press(start);
    move(start + point{150, 0});
    EXPECT_NEAR(box->knobPositions()[1].x, (snapped(start + point{150, 0}).x - snapped(start).x) / 15, 1e-9);
    release(start + point{150, 0});
    EXPECT_EQ(events().front(), "start ColorWheels");
    EXPECT_EQ(events().back(), "end ColorWheels");

    // The knob pushed to the rim, then a fine drag outwards: the knob goes on beyond the travel
    // and the amount above 1 reaches the owner (the host clamps it to the parameter's range).
    panel->setBallInfo(ColorBallInfo{{0, 0}, {1.0, 0.0}, {0, 0}});
    events().clear();
    press(c + point{-30, 0});
    // 300 pixels to the right add 20 to a knob already at full travel, so the amount becomes
    // (travel + 20) / travel.
    move(c + point{-30 + 300, 0});
    release(c + point{-30 + 300, 0});
    const double moved = (snapped(c + point{-30 + 300, 0}).x - snapped(c + point{-30, 0}).x) / 15;
    EXPECT_NEAR(box->knobPositions()[1].x, box->wheelTravel() + moved, 1e-9);
    EXPECT_NEAR(owner.balls.m[0], (box->wheelTravel() + moved) / box->wheelTravel(), 1e-12);
    EXPECT_GT(owner.balls.m[0], 1.2);
}

// The value follows from the angle of the press and the present angle, not from step to step. An
// overshoot followed by a move back must therefore give the same result as going straight there.
TEST_F(ColourWheels, AnArcDragSetsGammaFromTheMouseDownState) {
    const point c = box->centerPoints()[1];
    const double r = 1.1 * box->wheelRadius();
    auto atAngle = [&](double degrees) {
        // Turns degrees along the arc into an angle from the x axis. The arc begins at -2.22
        // radians, about -127 degrees, at the lower left; 37 degrees along it is almost straight
        // down.
        const double t = degrees / 360.0 * 2 * kPi - 2.22;
        return c + point{r * std::cos(t), r * std::sin(t)};
    };
    const point down = atAngle(37);
    press(down);
    // 38 degrees on from the press gives (38 + 40 - 2) / 76 = 1, the upper end. The move back to
    // 20 degrees gives 58 / 76, about 0.76. Steps added up from a clamped value could end
    // elsewhere.
    move(atAngle(37 + 38));
    const point last = atAngle(37 + 20);
    move(last);
    release(last);
    const std::vector<std::string> ends{events().front(), events().back()};
    EXPECT_EQ(ends, (std::vector<std::string>{"start ColorWheels", "end ColorWheels"}));
    const double a = wheel_geometry::arc_angle(snapped(last), c);
    const double a0 = wheel_geometry::arc_angle(snapped(down), c);
    EXPECT_NEAR(owner.lgg.gamma, std::clamp((a - a0 + 80 * 0.5 - 2) / 76, 0.0, 1.0), 1e-12);
    EXPECT_EQ(owner.lgg.lift, 0.5);
    EXPECT_EQ(owner.lgg.gain, 0.5);
    // The field under the arc shows the value.
    EXPECT_EQ(box->midTxt->text(), QString::asprintf("%1.0f", (float(owner.lgg.gamma) - 0.5) * 200));
    // The mouse-up reports the wheels once more, inside the group.
    EXPECT_EQ(events()[events().size() - 2], "balls");
}

// The press does the whole work, including closing the group, so the release must not add the
// final report that ends a drag. The second comparison with the same list checks that.
TEST_F(ColourWheels, AResetButtonIsOneClosedGroupAndTheMouseUpSendsNothing) {
    panel->setBallInfo(ColorBallInfo{{0.2, 1.0}, {0.5, 2.0}, {0.7, -1.0}});
    panel->setLggInfo(LGGInfo{0.3, 0.8, 0.6});
    events().clear();
    const point reset = box->resetPoints()[1];
    press(reset);
    // Gamma returns to 0.5 while lift and gain keep 0.3 and 0.6: the button resets one wheel and
    // its own arc.
    const std::vector<std::string> expected{"start ColorWheels", "balls", "lgg 0.300 0.500 0.600", "end ColorWheels"};
    EXPECT_EQ(events(), expected);
    release(reset);
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(owner.balls.m[0], 0.0);  // the pressed wheel, mid-tones, back to the centre
    // The amounts of the other wheels are compared with a tolerance, as going through knob
    // positions can change the last digits.
    EXPECT_NEAR(owner.balls.s[0], 0.7, 1e-12);
    EXPECT_NEAR(owner.balls.h[0], 0.2, 1e-12);
}

TEST_F(ColourWheels, ADoubleClickSendsNothingOnItsSecondClick) {
    const point c = box->centerPoints()[0];
    // QTest delivers a full first click before the double-click event. The three lines belong to
    // that first click; the second must not open another group.
    QTest::mouseDClick(box, Qt::LeftButton, {}, qt(c));
    const std::vector<std::string> expected{"start ColorWheels", "balls", "end ColorWheels"};
    EXPECT_EQ(events(), expected);
}

// The press hits nothing, so the move and release that follow have no gesture to continue and must
// stay silent as well.
TEST_F(ColourWheels, AClickOutsideEveryWheelAndArcDoesNothing) {
    press({2, 2});
    move({40, 3});
    release({40, 3});
    EXPECT_TRUE(events().empty());
}

// A field runs from -100 to 100 and the value from 0 to 1, with value = text / 200 + 0.5. So 150
// is cut to 100 and gives 1.0, while -20 gives 0.4.
TEST_F(ColourWheels, TypedArcValuesAreClampedAndMakeNoGroup) {
    box->shadowsTxt->setText("150");
    box->sliderTextChanged(box->shadowsTxt);
    EXPECT_EQ(box->shadowsTxt->text(), "100");
    EXPECT_DOUBLE_EQ(owner.lgg.lift, 1.0);
    box->highlightTxt->setText("-20");
    box->sliderTextChanged(box->highlightTxt);
    EXPECT_DOUBLE_EQ(owner.lgg.gain, 0.4);
    EXPECT_EQ(wintest::eventsStartingWith("start").size(), 0u);
    EXPECT_EQ(events().size(), 2u);
}

// The structure and the box use opposite orders: the structure begins with the highlights, while
// wheel 0 is the shadows. A full shadows amount must therefore move knob 0, and half an amount for
// the highlights knob 2.
TEST_F(ColourWheels, HostValuesMoveTheKnobsAndFieldsWithoutReports) {
    panel->setBallInfo(ColorBallInfo{{0.5, 0.0}, {0.0, 0.0}, {1.0, 0.0}});  // highlights, mids, shadows
    panel->setLggInfo(LGGInfo{0.25, 0.5, 0.75});
    EXPECT_TRUE(events().empty());
    EXPECT_NEAR(box->knobPositions()[0].x, box->wheelTravel(), 1e-12);  // shadows from s
    EXPECT_NEAR(box->knobPositions()[2].x, 0.5 * box->wheelTravel(), 1e-12);
    // The same scale as for typed values, read the other way: (0.25 - 0.5) * 200 = -50.
    EXPECT_EQ(box->shadowsTxt->text(), "-50");
    EXPECT_EQ(box->midTxt->text(), "0");
    EXPECT_EQ(box->highlightTxt->text(), "50");
    EXPECT_EQ(panel->ballInfo().h[0], 0.5);
    EXPECT_EQ(panel->lggInfo().gain, 0.75);
}

TEST_F(ColourWheels, SaturationDragIsOneGroupAndResetsMakeNone) {
    GradientSliderCell* slider = panel->saturationSlider;
    const QRectF knob = slider->knobRectForValue(slider->doubleValue());
    const QPoint grab(int(knob.center().x()), int(knob.center().y()));
    QTest::mousePress(slider, Qt::LeftButton, {}, grab);
    QTest::mouseMove(slider, grab + QPoint(30, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, grab + QPoint(30, 0));
    EXPECT_EQ(wintest::eventsStartingWith("start"), std::vector<std::string>{"start Saturation"});
    EXPECT_EQ(wintest::eventsStartingWith("end"), std::vector<std::string>{"end Saturation"});
    // The slider rests at 100 before the drag, so moving to the right must end above it.
    EXPECT_GT(owner.saturation, 100.0);
    EXPECT_EQ(panel->saturationText->text(), QString::asprintf("%1.0f", owner.saturation));

    events().clear();
    panel->resetSaturationButton->click();
    panel->saturationText->setText("250");
    panel->sliderPairChanged(panel->saturationText);
    // Reset goes to 100, not to zero, and a typed 250 is cut to 200. Neither adds a start or end
    // line.
    const std::vector<std::string> expected{"saturation 100", "saturation 200"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(panel->saturationText->text(), "200");

    events().clear();
    panel->setBallInfo(ColorBallInfo{{0.2, 1.0}, {0.5, 2.0}, {0.7, -1.0}});
    panel->resetWheelsButton->click();
    // The button for all wheels sends both structures once, again without a group.
    const std::vector<std::string> reset{"balls", "lgg 0.500 0.500 0.500"};
    EXPECT_EQ(events(), reset);
    EXPECT_EQ(owner.balls.s[0], 0.0);
    EXPECT_EQ(panel->ballInfo().h[0], 0.0);
}

TEST_F(ColourWheels, PictureShowsTheWheelsTheirColoursKnobsAndArcs) {
    panel->setBallInfo(ColorBallInfo{{0, 0}, {1.0, kPi / 2}, {0, 0}});  // mid-tones knob straight up
    const QImage picture = testenv::grabbed(*box);
    // Leaves a picture of the whole panel in the build folder for looking at; no check reads it.
    testenv::grabbed(*panel).save(QString(HUEVISTA_BINARY_DIR) + "/colour_correction_panel.png");
    const double r = box->wheelRadius();
    auto pixel = [&](point p) {
        const QPoint q = qt(p);
        return picture.pixel(q.x(), q.y());
    };
    const point c0 = box->centerPoints()[0];
    // The ground.
    EXPECT_TRUE(testenv::near(picture, 2, 2, 0x161616));
    // The shadows knob at its centre: a light disc.
    EXPECT_TRUE(testenv::near(picture, qt(c0).x(), qt(c0).y(), 0xEEEEEE, 2));
    // Red at the top of the wheel, cyan at the bottom, violet-blue at the right.
    const QRgb top = pixel(c0 + point{0, 0.75 * r});
    // Broad limits are enough here, as the check is about which hue lies where and not about exact
    // shades.
    EXPECT_GT(qRed(top), 150);
    EXPECT_LT(qGreen(top), 90);
    EXPECT_LT(qBlue(top), 90);
    const QRgb bottom = pixel(c0 + point{0, -0.75 * r});
    EXPECT_LT(qRed(bottom), 90);
    EXPECT_GT(qGreen(bottom), 150);
    EXPECT_GT(qBlue(bottom), 150);
    const QRgb right = pixel(c0 + point{0.75 * r, 0});
    EXPECT_GT(qBlue(right), 150);
    // Red well above green tells violet-blue from a plain blue.
    EXPECT_GT(qRed(right), qGreen(right) + 40);
    // Outside the wheel and its arc: the ground.
    EXPECT_TRUE(testenv::near(picture, qt(c0 + point{0, 1.1 * r}).x(), qt(c0 + point{0, 1.1 * r}).y(), 0x161616));
    // The arc ring below the wheel: grey, lighter to the right; the pointer at 0.5 straight down.
    const QRgb pointer = pixel(c0 + point{0, -1.15 * r});
    EXPECT_NEAR(qRed(pointer), 186, 4);
    const QRgb ringLeft = pixel(c0 + point{-0.5 * r, -1.0 * r});
    const QRgb ringRight = pixel(c0 + point{0.5 * r, -1.0 * r});
    // Equal red and blue show that the ring is grey here. The two samples lie half a radius to
    // either side and one radius down, about 1.12 radii from the centre, so they fall on the ring
    // and not on the wheel.
    EXPECT_EQ(qRed(ringLeft), qBlue(ringLeft));
    EXPECT_LT(qRed(ringLeft), qRed(ringRight));
    // The mid-tones knob was pushed up, over red: the disc is there, the centre shows the wheel.
    const point c1 = box->centerPoints()[1];
    EXPECT_TRUE(testenv::near(picture, qt(c1 + point{0, box->wheelTravel()}).x(),
                              qt(c1 + point{0, box->wheelTravel()}).y(), 0xEEEEEE, 2));
    // The wider tolerance makes this stricter: the centre must differ clearly from the disc's
    // colour, so a knob left behind would be caught.
    EXPECT_FALSE(testenv::near(picture, qt(c1).x(), qt(c1).y(), 0xEEEEEE, 20));
}

// Moves the mouse with no button held. Entering another wheel must also put out the button of the
// one just left, so the flags of both are checked after the second move.
TEST_F(ColourWheels, HoverLightsTheWheelsResetButton) {
    const point c = box->centerPoints()[2];
    QTest::mouseMove(box, qt(c));
    EXPECT_TRUE(box->showReset()[2]);
    EXPECT_FALSE(box->showReset()[0]);
    QTest::mouseMove(box, qt(box->centerPoints()[0]));
    EXPECT_FALSE(box->showReset()[2]);
    EXPECT_TRUE(box->showReset()[0]);
    // Each wheel has exactly one hover area.
    EXPECT_EQ(box->trackingAreas().size(), 3u);
}

}  // namespace
