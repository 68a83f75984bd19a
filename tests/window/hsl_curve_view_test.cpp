// The HSL curve editor and its colour pickers: drags, axis locks, double clicks, channel buttons,
// the reset button and the two picks through synthetic events and pick files, and pixel probes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "colour_science/pixel_matrices.h"
#include "global_record/global_data.h"
#include "platform/system/tick_count.h"
#include "platform/ui/modifier_flags.h"
#include "platform/ui/y_up.h"
#include "tests/support/temp_dir.h"
#include "tests/window/curve_views_environment.h"
#include "tests/window/qt_test_environment.h"
#include "window/geometry/hsl_colour.h"
#include "window/geometry/pick_file.h"
#include "window/hover_button.h"
#include "window/hsl_curve_panel.h"

namespace {

using curvetest::events;

// Each event reduced to its kind, mode and number of points: "hsl 0 x3".
std::vector<std::string> shapes() {
    std::vector<std::string> out;
    for (const std::string& e : events()) {
        if (e.rfind("hsl ", 0) != 0) {
            out.push_back(e);
            continue;
        }
        const auto points = std::count(e.begin(), e.end(), '(');
        out.push_back(e.substr(0, 5) + " x" + std::to_string(points));
    }
    return out;
}

double uptime() { return GetTickCount() / 1000.0; }

class HSLEditor : public testing::Test {
protected:
    void SetUp() override {
        std::strcpy(curvetest::record()->companionAppPath, "/bin/true");
        ::setenv("HUEVISTA_PICK_DIR", pickDir.path().c_str(), 1);
        ui::awakeFromNib(&panel);
        panel.setOwner(&owner);
        curvetest::showAndWait(panel);
        curvetest::clearEvents();
    }
    void TearDown() override { ::unsetenv("HUEVISTA_PICK_DIR"); }

    // The Qt position of (x, display y) on the canvas.
    QPoint at(double x, double displayY) const {
        const QRectF canvas = view->canvasRect();
        const QPointF up(canvas.x() + x * canvas.width(), canvas.y() + displayY * canvas.height());
        return ui::yUp(up, view->height()).toPoint();
    }
    void press(QPoint p) { QTest::mousePress(view, Qt::LeftButton, {}, p); }
    void drag(QPoint p) { QTest::mouseMove(view, p); }
    void release(QPoint p) { QTest::mouseRelease(view, Qt::LeftButton, {}, p); }

    void writePick(pick_file::Kind kind, double time, math::vector3<float> colour) {
        std::string message;
        ASSERT_TRUE(pick_file::writePickFile(pick_file::pickFilePath(kind), {time, colour}, message)) << message;
    }
    // Lets the 0.1 s poll run until `done` or about two seconds.
    template <typename Done>
    void pollUntil(Done done) {
        for (int i = 0; i < 40 && !done(); ++i) QTest::qWait(50);
    }

    hvtest::TempDir pickDir;
    HSLCurvePanel panel;
    HSLCurveView* view = panel.curveView;
    curvetest::RecordingOwner owner;
};

TEST_F(HSLEditor, PressOnTheFlatCurveInsertsAndADragIsOneGroup) {
    press(at(0.4, 0.5));
    drag(at(0.42, 0.7));
    release(at(0.42, 0.7));
    EXPECT_EQ(shapes(),
              (std::vector<std::string>{"start HSLCurves", "hsl 0 x1", "hsl 0 x1", "hsl 0 x1", "end HSLCurves"}));
    const CGPoint p = view->handles()[0].at(0);
    EXPECT_NEAR(p.x, 0.42, 0.005);
    EXPECT_NEAR(p.y, 0.7 * 0.5 - 0.25, 0.005);

    curvetest::clearEvents();
    press(at(0.8, 0.6));  // 0.1 above the flat curve: nothing
    release(at(0.8, 0.6));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(view->handles()[0].size(), 1u);
}

TEST_F(HSLEditor, DragsStayOnTheCanvas) {
    panel.setHandles({{0.5, 0.0}}, 0);
    press(at(0.5, 0.5));
    QTest::mouseMove(view, at(1.3, 1.4));  // past the right edge and above the canvas
    release(at(1.3, 1.4));
    const CGPoint p = view->handles()[0].at(0);
    EXPECT_NEAR(p.x, 0.999, 1e-6);
    EXPECT_EQ(p.y, 0.25);
}

TEST_F(HSLEditor, ShiftLocksTheDragToOneAxis) {
    panel.setHandles({{0.5, 0.0}}, 0);
    view->flagsChanged(HSLCurveView::shiftKeyMask);
    press(at(0.5, 0.5));
    drag(at(0.51, 0.6));  // mostly upward: vertical from now on
    EXPECT_EQ(view->mouseDirection(), 1);
    drag(at(0.54, 0.7));  // small drift sideways: x stays
    EXPECT_NEAR(view->handles()[0][0].x, 0.51, 0.005);
    EXPECT_NEAR(curve_points::displayY(view->handles()[0][0].y), 0.7, 0.005);
    drag(at(0.6, 0.72));  // far sideways: horizontal, the height stays
    EXPECT_EQ(view->mouseDirection(), 2);
    EXPECT_NEAR(view->handles()[0][0].x, 0.6, 0.005);
    EXPECT_NEAR(curve_points::displayY(view->handles()[0][0].y), 0.7, 0.005);
    release(at(0.6, 0.72));
    EXPECT_EQ(std::count(events().begin(), events().end(), "start HSLCurves"), 1);
    EXPECT_EQ(events().back(), "end HSLCurves");
}

TEST_F(HSLEditor, CapsLockKeepsTheAxisLockUntilNoModifierIsHeld) {
    constexpr unsigned long capsLock = 0x10000;
    view->flagsChanged(HSLCurveView::shiftKeyMask | capsLock);
    EXPECT_TRUE(view->shiftIsDown());
    view->flagsChanged(capsLock);  // shift released, caps lock still on
    EXPECT_TRUE(view->shiftIsDown());
    view->flagsChanged(0);
    EXPECT_FALSE(view->shiftIsDown());
}

// A modifier key's event as the windowing system sends it: with the modifiers held before it (the
// toolkit then reports a Shift press as holding shift and its release as not).
void sendModifierKey(QWidget* view, QEvent::Type type, int key, Qt::KeyboardModifiers before) {
    QKeyEvent event(type, key, before);
    QApplication::sendEvent(view, &event);
}

TEST_F(HSLEditor, RealKeyEventsCarryTheCapsLockIntoTheAxisLock) {
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());
    ASSERT_FALSE(ui::capsLockOn());
    const auto shiftDown = [this] { sendModifierKey(view, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier); };
    const auto shiftUp = [this] { sendModifierKey(view, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier); };
    const auto capsLock = [this] {
        sendModifierKey(view, QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
        sendModifierKey(view, QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
    };
    // Caps lock off: releasing shift ends the lock.
    shiftDown();
    EXPECT_TRUE(view->shiftIsDown());
    shiftUp();
    EXPECT_FALSE(view->shiftIsDown());
    // Caps lock on: the lock stays after shift is released, until caps lock goes off too.
    capsLock();
    EXPECT_TRUE(ui::capsLockOn());
    shiftDown();
    EXPECT_TRUE(view->shiftIsDown());
    shiftUp();
    EXPECT_TRUE(view->shiftIsDown());
    capsLock();
    EXPECT_FALSE(ui::capsLockOn());
    EXPECT_FALSE(view->shiftIsDown());
}

TEST_F(HSLEditor, DoubleClicksRemoveOrEmptyInOneGroup) {
    panel.setHandles({{0.3, 0.1}}, 0);
    QTest::mouseDClick(view, Qt::LeftButton, {}, at(0.3, 0.7));
    EXPECT_TRUE(view->handles()[0].empty());
    // The first click grabbed the point (a group of its own), the second removed it.
    EXPECT_EQ(shapes(), (std::vector<std::string>{"start HSLCurves", "hsl 0 x1", "hsl 0 x1", "end HSLCurves",
                                                  "start HSLCurves", "hsl 0 x0", "end HSLCurves"}));

    // Below the canvas (positions are clamped onto it): the curve is emptied.
    panel.setHandles({{0.3, 0.1}, {0.6, -0.1}}, 0);
    curvetest::clearEvents();
    QTest::mouseDClick(view, Qt::LeftButton, {}, ui::yUp(QPointF(200, 5), view->height()).toPoint());
    EXPECT_TRUE(view->handles()[0].empty());
    EXPECT_EQ(shapes(), (std::vector<std::string>{"start HSLCurves", "hsl 0 x0", "end HSLCurves"}));
}

TEST_F(HSLEditor, TheRightButtonEditsNothing) {
    const CurvePointList shaped{{0.3, 0.1}, {0.6, -0.1}};
    struct Case {
        const char* what;
        QPoint where;
        bool doubleClick;
    };
    const Case cases[] = {
        {"a click on the flat part of the curve", at(0.8, 0.5), false},
        {"a click on a handle", at(0.3, 0.7), false},
        {"a double click on a handle", at(0.6, 0.3), true},
        {"a double click below the canvas", ui::yUp(QPointF(200, 5), view->height()).toPoint(), true},
    };
    for (const Case& c : cases) {
        panel.setHandles(shaped, 0);
        curvetest::clearEvents();
        if (c.doubleClick)
            QTest::mouseDClick(view, Qt::RightButton, {}, c.where);
        else
            QTest::mouseClick(view, Qt::RightButton, {}, c.where);
        QTest::mouseMove(view, c.where + QPoint(0, -20));
        EXPECT_TRUE(events().empty()) << c.what;
        EXPECT_EQ(view->handles()[0], shaped) << c.what;
    }
}

TEST_F(HSLEditor, ChannelButtonsSelectACurve) {
    QTest::mouseClick(view->channelButtonLight, Qt::LeftButton);
    EXPECT_EQ(view->mode(), 2);
    QTest::mouseClick(view->channelButtonSat, Qt::LeftButton);
    EXPECT_EQ(view->mode(), 1);
    view->channelButtonClick(view->sourceCPlabel);  // any other sender: nothing
    EXPECT_EQ(view->mode(), 1);
    EXPECT_TRUE(events().empty());
}

TEST_F(HSLEditor, ResetButtonWritesThreeEmptyCurvesWithoutAGroup) {
    panel.setHandles({{0.3, 0.1}}, 1);
    QTest::mouseClick(panel.resetButton, Qt::LeftButton);
    EXPECT_EQ(events(), (std::vector<std::string>{"hsl 0", "hsl 1", "hsl 2"}));
    EXPECT_TRUE(view->handles()[1].empty());
}

TEST_F(HSLEditor, SourcePickPinsEveryCurveAtTheHue) {
    QTest::mouseClick(view->sourceCPimgview, Qt::LeftButton);
    ASSERT_TRUE(view->sourcePolling());
    writePick(pick_file::Kind::source, uptime(), {1.0f, 0.0f, 0.0f});
    pollUntil([&] { return view->srcColorPicked(); });
    ASSERT_TRUE(view->srcColorPicked());
    EXPECT_FALSE(view->sourcePolling());
    EXPECT_FALSE(std::filesystem::exists(pick_file::pickFilePath(pick_file::Kind::source)));
    // Written per mode, without an undo group.
    EXPECT_EQ(shapes(), (std::vector<std::string>{"hsl 0 x3", "hsl 1 x3", "hsl 2 x3"}));
    EXPECT_NEAR(view->handles()[2][1].x, 0.1, 1e-6);
}

TEST_F(HSLEditor, StaleSourcePickStopsThePollAndStays) {
    QTest::mouseClick(view->sourceCPlabel, Qt::LeftButton);
    writePick(pick_file::Kind::source, uptime() - 6.0, {1.0f, 0.0f, 0.0f});
    pollUntil([&] { return !view->sourcePolling(); });
    EXPECT_FALSE(view->sourcePolling());
    EXPECT_FALSE(view->srcColorPicked());
    EXPECT_TRUE(std::filesystem::exists(pick_file::pickFilePath(pick_file::Kind::source)));
    EXPECT_TRUE(events().empty());
}

TEST_F(HSLEditor, TargetPickNeedsASourcePickAndIsNotBlockedByAStaleFile) {
    QTest::mouseClick(view->targetCPimgview, Qt::LeftButton);
    EXPECT_FALSE(view->targetPolling());

    const math::vector3<float> source{0.7f, 0.4f, 0.2f};
    QTest::mouseClick(view->sourceCPimgview, Qt::LeftButton);
    writePick(pick_file::Kind::source, uptime(), source);
    pollUntil([&] { return view->srcColorPicked(); });
    ASSERT_TRUE(view->srcColorPicked());
    const double pinX = view->handles()[0][1].x;

    // A target file left by an earlier, abandoned pick.
    writePick(pick_file::Kind::target, uptime() - 60.0, {0.0f, 0.0f, 1.0f});
    curvetest::clearEvents();
    QTest::mouseClick(view->targetCPimgview, Qt::LeftButton);
    ASSERT_TRUE(view->targetPolling());
    QTest::qWait(250);
    EXPECT_TRUE(view->targetPolling());  // still waiting for this pick's colour

    double rotated[3] = {source.x, source.y, source.z};
    colorscience::rotatePixel(rotated, 0.5);
    writePick(pick_file::Kind::target, uptime(), {float(rotated[0]), float(rotated[1]), float(rotated[2])});
    pollUntil([&] { return view->tgtColorPicked(); });
    ASSERT_TRUE(view->tgtColorPicked());
    EXPECT_EQ(shapes(), (std::vector<std::string>{"hsl 0 x3", "hsl 1 x3", "hsl 2 x3"}));
    // The hue point moved up by the rotation; the lightness point stays and shows as the marker.
    EXPECT_NEAR(view->handles()[0][1].y, (0.5 + M_PI / 2) * 0.5 / M_PI - 0.25, 0.003);
    EXPECT_EQ(view->handles()[2][1].y, 0.0);
    EXPECT_EQ(view->targetLumaCntrPt().x, pinX);

    // The marker shows on the lightness curve only: a ring around the lightness target.
    const CGPoint marker = view->targetLumaCntrPt();
    const QPoint ring = at(marker.x, curve_points::displayY(marker.y)) + QPoint(0, -7);
    EXPECT_LT(testenv::brightness(testenv::grabbed(*view), ring.x(), ring.y()), 60);
    QTest::mouseClick(view->channelButtonLight, Qt::LeftButton);
    EXPECT_GT(testenv::brightness(testenv::grabbed(*view), ring.x(), ring.y()), 120);
}

TEST_F(HSLEditor, ANewSourcePickEndsATargetPickStillWaiting) {
    QTest::mouseClick(view->sourceCPimgview, Qt::LeftButton);
    writePick(pick_file::Kind::source, uptime(), {0.7f, 0.4f, 0.2f});
    pollUntil([&] { return view->srcColorPicked(); });
    ASSERT_TRUE(view->srcColorPicked());
    QTest::mouseClick(view->targetCPimgview, Qt::LeftButton);
    ASSERT_TRUE(view->targetPolling());
    const auto pinned = view->handles();

    // The user starts again with a new source pick, then the old target colour arrives.
    QTest::mouseClick(view->sourceCPimgview, Qt::LeftButton);
    EXPECT_FALSE(view->targetPolling());
    curvetest::clearEvents();
    writePick(pick_file::Kind::target, uptime(), {0.2f, 0.4f, 0.7f});
    QTest::qWait(400);
    EXPECT_FALSE(view->tgtColorPicked());
    EXPECT_TRUE(events().empty());  // nothing written to the host
    for (int m = 0; m < 3; ++m) EXPECT_EQ(view->handles()[m].size(), pinned[m].size()) << m;
    EXPECT_EQ(view->handles()[0][1].y, pinned[0][1].y);
    EXPECT_TRUE(std::filesystem::exists(pick_file::pickFilePath(pick_file::Kind::target)));
}

TEST_F(HSLEditor, DrawsHueColouredCurveHandlesBarAndSwatch) {
    panel.setHandles({{0.1, 0.1}}, 0);
    QImage image = testenv::grabbed(*view);
    // The selected curve runs at display 0.7 near x = 0.1 in pure red; the handle is red too.
    const QPoint handle = at(0.1, 0.7);
    EXPECT_TRUE(testenv::near(image, handle.x(), handle.y(), 0xFF0000, 2));
    const QPoint cyanPart =
        at(0.6, curve_points::displayY(curve_points::hslCurve(view->handles()[0]).evaluate(0.6f).y));
    int bestBlue = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const QRgb c = image.pixel(cyanPart.x(), cyanPart.y() + dy);
        if (qRed(c) < 60) bestBlue = std::max(bestBlue, qBlue(c));
    }
    EXPECT_GT(bestBlue, 100);  // hue 0.5 is cyan

    // While a point is dragged a bar at its x shows the colours of every height.
    press(handle);
    image = testenv::grabbed(*view);
    const QRectF canvas = view->canvasRect();
    const int barX = static_cast<int>(canvas.x() + 0.1 * canvas.width());
    const QPoint low = at(0.1, 0.05);
    const QPoint high = at(0.1, 0.95);
    EXPECT_NE(testenv::rgbAt(image, barX, low.y()), testenv::rgbAt(image, barX, high.y()));
    EXPECT_GT(testenv::brightness(image, barX, low.y()), 60);
    release(handle);

    // A source pick shows its colour in a swatch right of its button.
    QTest::mouseClick(view->sourceCPimgview, Qt::LeftButton);
    writePick(pick_file::Kind::source, uptime(), {0.0f, 0.0f, 1.0f});
    pollUntil([&] { return view->srcColorPicked(); });
    image = testenv::grabbed(*view);
    const QRectF f = ui::frame(view->sourceCPimgview);
    const QPoint swatch =
        ui::yUp(QPointF(f.x() + 1.65 * f.width(), f.y() + 0.5 * f.height()), view->height()).toPoint();
    EXPECT_TRUE(testenv::near(image, swatch.x(), swatch.y(), 0x0000FF, 2));
}

}  // namespace
