// The levels handles and the histogram through synthetic mouse sequences and picture probes.
#include "platform/ui/nib_object.h"
#include "tests/window/qt_test_environment.h"
#include "tests/window/window_tools_environment.h"
#include "window/geometry/levels_geometry.h"
#include "window/histogram_view.h"
#include "window/hover_button.h"
#include "window/levels_panel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>

#include <array>
#include <cmath>

namespace {

using wintest::events;

// Stands in for the panel's owner and writes its reports to the same log as the group starts and
// ends, so a test can check their order as one list. The initial -1 values cannot be mistaken for
// reported levels.
struct RecordingOwner : LevelsOwner {
    LevelsInfo last{-1, -1, -1};
    int reports = 0;
    void LevelsChanged(LevelsInfo levels) override {
        last = levels;
        ++reports;
        wintest::log("levels");
    }
};

// Hosts a levels panel in a shown window and sends mouse events straight to its slider. Handle
// positions come from the geometry functions, so the tests follow the slider's actual width.
class Levels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(wintest::record(), nullptr);
        host.resize(438, kLevelsPanelHeight);
        panel = new LevelsPanel(&host);
        panel->setGeometry(0, 0, 438, kLevelsPanelHeight);
        ui::awakeFromNib(&host);
        panel->setOwner(&owner);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        slider = panel->levelSliderView;
        // Drops whatever the setup logged, because several tests compare the complete list.
        events().clear();
    }
    double grab(double value) const { return levels_geometry::grab_x(value, slider->width()); }
    // Mouse positions are whole pixels, so a press can be up to half a pixel off the exact handle
    // position.
    QPoint at(double x) const { return QPoint(int(std::lround(x)), 6); }

    RecordingOwner owner;  // outlives the panel
    // Members are destroyed in reverse order, so the host goes before the owner and takes its
    // child panel along. The panel and slider pointers are borrowed.
    QWidget host;
    LevelsPanel* panel = nullptr;
    LevelsSliderView* slider = nullptr;
};

TEST_F(Levels, ABlackDragIsOneGroupAndTheMidKeepsItsPlace) {
    // Pixels of travel for a value change of 1. At a slider width of 438 this is 395, and the two
    // moves end 39 and 79 pixels from the press.
    const double unit = slider->width() - 43.0;
    const QPoint from = at(grab(0.0));
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    QTest::mouseMove(slider, from + QPoint(int(0.1 * unit), 0));
    QTest::mouseMove(slider, from + QPoint(int(0.2 * unit), 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, from + QPoint(int(0.2 * unit), 0));
    // The press opens the group and each move reports once. The release closes the group without
    // another report.
    const std::vector<std::string> expected{"start Levels", "levels", "levels", "end Levels"};
    EXPECT_EQ(events(), expected);
    // Moves are whole pixels, so the expected value is built from the truncated steps instead of
    // 0.2. With 395 pixels of travel it is 39/395 + 40/395.
    const double b = int(0.1 * unit) / unit + (int(0.2 * unit) - int(0.1 * unit)) / unit;
    EXPECT_NEAR(owner.last.b, b, 1e-12);
    // The mid started halfway between black and white and has to stay halfway: with black at 0.2
    // it lands at 0.8 * 0.5 + 0.2 = 0.6.
    EXPECT_NEAR(owner.last.m, (1 - b) * 0.5 + b, 1e-12);
    EXPECT_EQ(owner.last.w, 1.0);
    // -1 means no handle is held, so the release has let go of the black one.
    EXPECT_EQ(slider->selectionLock(), -1);
}

TEST_F(Levels, WhiteCannotPassTheMidAndMidKeepsItsDistance) {
    panel->setLevels({0.2, 0.5, 0.9});
    // Levels set from code are neither reported to the owner nor wrapped in a group.
    EXPECT_TRUE(events().empty());
    const QPoint white = at(grab(0.9));
    QTest::mousePress(slider, Qt::LeftButton, {}, white);
    QTest::mouseMove(slider, at(10));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(10));
    // The drag goes far past the mid at 0.5, and white stops 0.01 above it.
    EXPECT_NEAR(owner.last.w, 0.51, 1e-12);

    const QPoint mid = at(grab(owner.last.m));
    QTest::mousePress(slider, Qt::LeftButton, {}, mid);
    QTest::mouseMove(slider, at(slider->width() - 1));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(slider->width() - 1));
    // With white at 0.51 the mid's limit is 0.50, where it already stands, so a drag to the far
    // right must leave it there. The handles are close together; had the press caught white
    // instead, the gap would have widened and this would fail.
    EXPECT_NEAR(owner.last.m, owner.last.w - 0.01, 1e-12);
    EXPECT_EQ(wintest::eventsStartingWith("start").size(), 2u);
    EXPECT_EQ(wintest::eventsStartingWith("end").size(), 2u);
}

TEST_F(Levels, MissesAndDoubleClicksOpenNothingFurther) {
    QTest::mousePress(slider, Qt::LeftButton, {}, at(grab(0.25)));  // between black and mid
    // Moving on after a press that hit no handle must not pick one up either.
    QTest::mouseMove(slider, at(grab(0.3)));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(grab(0.3)));
    EXPECT_TRUE(events().empty());

    QTest::mouseDClick(slider, Qt::LeftButton, {}, at(grab(0.5)));
    const std::vector<std::string> expected{"start Levels", "end Levels"};  // the first click only
    EXPECT_EQ(events(), expected);
    // The handle was pressed but not moved, so the group stays empty.
    EXPECT_EQ(owner.reports, 0);
}

TEST_F(Levels, TheRightButtonDragsNothing) {
    // Pressed exactly on the black handle, where the left button would start a drag.
    QTest::mousePress(slider, Qt::RightButton, {}, at(grab(0.0)));
    QTest::mouseRelease(slider, Qt::RightButton, {}, at(grab(0.0)));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(slider->selectionLock(), -1);
}

TEST_F(Levels, ResetReportsWithoutAGroup) {
    // Three values away from the defaults, so the reset has something to change in each.
    panel->setLevels({0.1, 0.4, 0.8});
    panel->resetButton->click();
    EXPECT_EQ(events(), std::vector<std::string>{"levels"});
    EXPECT_EQ(owner.last.b, 0.0);
    EXPECT_EQ(owner.last.m, 0.5);
    EXPECT_EQ(owner.last.w, 1.0);
    // The panel's own state has to agree with what the owner was told.
    EXPECT_EQ(panel->getLevels().m, 0.5);
}

TEST_F(Levels, HandlesAreDrawnWhereTheDrawingFormulaPutsThem) {
    panel->setLevels({0.0, 0.5, 1.0});
    const QImage picture = testenv::grabbed(*slider);
    const int w = slider->width();
    for (double v : {0.0, 0.5, 1.0}) {
        const int x = int(std::lround(levels_geometry::drawn_x(v, w)));
        EXPECT_TRUE(testenv::near(picture, x, 8, 0x9D9C9D, 2)) << v;
        // Ten pixels beside the centre is already outside the handle, which bounds its width as
        // well as its place.
        EXPECT_TRUE(testenv::near(picture, x + 10, 8, 0x161616, 2)) << v;
    }
    EXPECT_TRUE(testenv::near(picture, 100, 8, 0x161616, 2));
}

// Brightest channel of a histogram column from the bottom edge up to height h (points).
std::array<int, 3> columnAt(const QImage& picture, int x, int heightFromBottom) {
    // Reads a single pixel. Image rows count downwards, so height 0 is the last row and greater
    // heights move up.
    const QRgb p = picture.pixel(x, picture.height() - 1 - heightFromBottom);
    return {qRed(p), qGreen(p), qBlue(p)};
}

TEST_F(Levels, TheHistogramShowsTheSampleUntilAFrameArrivesThenItsCounts) {
    HistogramView* view = panel->histogramView;
    // Width of one bin: 256 bins share the view less a margin of 20 on both sides, so bin j sits
    // at j * s + 20. In a view 438 wide, s is about 1.55 and bin 35 falls at x = 74.
    const double s = (view->width() - 40.0) / 256.0;
    // The sample: the red peak near bin 35 stands about 150 points high.
    QImage picture = testenv::grabbed(*view);
    const int x35 = int(std::lround(35 * s + 20));
    EXPECT_GT(columnAt(picture, x35, 140)[0], 60);

    std::array<std::uint32_t, 256> red{}, green{}, blue{};
    // A plateau of 21 bins, so that the probe at bin 100 is well away from the sloping edges.
    for (int j = 90; j <= 110; ++j) {
        red[j] = 3000;   // vertices at the top, 174
        green[j] = 500;  // 50 high
    }
    blue[0] = 40000;  // a bar of 174 at the left
    std::uint32_t* buckets[3] = {red.data(), green.data(), blue.data()};
    panel->setHistogramData(buckets);
    picture = testenv::grabbed(*view);  // not redrawn yet: still the same counts are drawn on request
    // Delivers queued calls to all receivers at once, since no event loop runs here to do it
    // before the next grab.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    picture = testenv::grabbed(*view);

    const int x100 = int(std::lround(100 * s + 20));
    EXPECT_GT(columnAt(picture, x100, 170)[0], 80);  // red up to 174
    // 178 is just above the top at 174, so the column must have ended.
    EXPECT_LT(columnAt(picture, x100, 178)[0], 10);
    // The channels add up: within the green column green is 0.4 + 0.1 of the red fill, above it
    // only the red fill's 0.1.
    EXPECT_NEAR(columnAt(picture, x100, 40)[1], 0.5 * 255, 3);  // green up to 50
    // Six points above the green column: 0.1 * 255 = 25.5, against 127.5 inside it.
    EXPECT_NEAR(columnAt(picture, x100, 56)[1], 0.1 * 255, 3);
    EXPECT_LT(columnAt(picture, x35, 140)[0], 10);  // the sample is gone
    EXPECT_GT(columnAt(picture, 16, 170)[2], 200);  // the blue end bar: x 14..18
    EXPECT_LT(columnAt(picture, 16, 178)[2], 10);
    // The two 1-point lines at 20 and w - 20.
    EXPECT_TRUE(testenv::near(picture, view->width() - 20, 2, 0x161616, 2));
    EXPECT_TRUE(testenv::near(picture, 20, 2, 0x161616, 2));
    // Between the left line and the plateau the new counts are zero, so the plain black ground
    // shows.
    EXPECT_TRUE(testenv::near(picture, 30, 2, 0x000000, 2));
    picture.save(QString(HUEVISTA_BINARY_DIR) + "/levels_histogram.png");
}

}  // namespace
