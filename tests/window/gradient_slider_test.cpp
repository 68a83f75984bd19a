// The gradient slider: its bar, fill and knob as drawn, and the drag it reports.
#include "platform/ui/event.h"
#include "tests/window/qt_test_environment.h"
#include "window/gradient_slider_cell.h"

#include <gtest/gtest.h>
#include <QTest>
#include <vector>

namespace {

using testenv::grabbed;
using testenv::near;
using testenv::rgbAt;

// A 216 x 21 slider: the track runs from x 8 to 208 on rows 9 and 10; the knob's left edge travels
// from 1 to 201.
GradientSliderCell* makeSlider(QWidget* parent, int scheme, double min, double max, double defaultValue) {
    auto* slider = new GradientSliderCell(parent);
    slider->resize(216, 21);
    slider->awakeFromNib();
    slider->setMinValue(min);
    slider->setMaxValue(max);
    slider->setScheme(scheme);
    slider->setDefaultValue(defaultValue);
    return slider;
}

TEST(GradientSliderCell, FillRunsFromTheDefaultToTheValueInTheSchemesColour) {
    struct Case {
        int scheme;
        double min, max, defaultValue, value;
        int filledX, plainX;  // a track pixel inside the fill, one outside it (both clear of the knob)
        unsigned colour;
    };
    const Case cases[] = {
        {1, -2000, 2000, 0, 500, 115, 100, 0xBF6D0D},  // temperature above: middle to the right
        {1, -2000, 2000, 0, -500, 95, 120, 0x0C41B9},  // temperature below: middle to the left
        {2, -100, 100, 0, 50, 115, 100, 0xB40DA7},     // tint above
        {2, -100, 100, 0, -50, 95, 120, 0x3E8B06},     // tint below
        {3, 0, 200, 100, 150, 125, 170, 0x585AEF},     // saturation: middle to three quarters
        {0, -4, 4, 0, -2, 70, 120, 0x585AEF},          // exposure below its default
    };
    QWidget parent;
    for (const Case& c : cases) {
        GradientSliderCell* slider = makeSlider(&parent, c.scheme, c.min, c.max, c.defaultValue);
        slider->setDoubleValue(c.value);
        const QImage picture = grabbed(*slider);
        EXPECT_EQ(rgbAt(picture, c.filledX, 9), c.colour) << c.scheme << " " << c.value;
        EXPECT_EQ(rgbAt(picture, c.filledX, 10), c.colour) << c.scheme << " " << c.value;
        EXPECT_EQ(rgbAt(picture, c.plainX, 9), 0x5F5F5Fu) << c.scheme << " " << c.value;
        EXPECT_EQ(rgbAt(picture, 50, 3), 0x161616u);   // the dark ground
        EXPECT_EQ(rgbAt(picture, 50, 12), 0x161616u);  // below the track
        EXPECT_EQ(rgbAt(picture, 4, 9), 0x161616u);    // the track is inset by 8 at each end
        delete slider;
    }
}

TEST(GradientSliderCell, ValueAtTheDefaultHasNoFill) {
    QWidget parent;
    GradientSliderCell* slider = makeSlider(&parent, 1, -2000, 2000, 0);
    slider->setDoubleValue(0);
    const QImage picture = grabbed(*slider);
    for (int x : {20, 60, 99, 116, 150, 200}) EXPECT_EQ(rgbAt(picture, x, 9), 0x5F5F5Fu) << x;
}

TEST(GradientSliderCell, DisabledDrawsNoGroundOnlyTrackAndFill) {
    QWidget parent;
    GradientSliderCell* slider = makeSlider(&parent, 3, 0, 200, 100);
    slider->setDoubleValue(150);
    slider->setEnabled(false);
    const QImage picture = grabbed(*slider);
    EXPECT_EQ(testenv::alphaAt(picture, 50, 3), 0);
    EXPECT_EQ(rgbAt(picture, 50, 9), 0x5F5F5Fu);
    EXPECT_EQ(rgbAt(picture, 125, 9), 0x585AEFu);
}

TEST(GradientSliderCell, KnobIsGreyWithABlackEdgeAtItsPlace) {
    QWidget parent;
    GradientSliderCell* slider = makeSlider(&parent, 1, -2000, 2000, 0);
    slider->setDoubleValue(0);
    // x = 0.5 * (216 - 13 - 3) + 1 = 101, y = 2, 13 x 13.
    EXPECT_EQ(slider->knobRectFlipped(true), QRectF(101, 2, 13, 13));
    EXPECT_EQ(slider->knobThickness(), 13.0);
    const QImage picture = grabbed(*slider);
    EXPECT_TRUE(near(picture, 107, 9, 0x7F7F7F, 1));    // grey body
    EXPECT_TRUE(near(picture, 101, 8, 0x000000, 0));    // black left edge
    EXPECT_TRUE(near(picture, 113, 8, 0x000000, 0));    // black right edge
    EXPECT_TRUE(near(picture, 107, 4, 0x000000, 0));    // black top edge (y + 2)
    EXPECT_TRUE(near(picture, 101, 4, 0x161616, 12));   // the rounded corner leaves the ground
    EXPECT_TRUE(near(picture, 101, 14, 0x161616, 12));  // the lower half narrows to a tip
    EXPECT_TRUE(near(picture, 107, 14, 0x7F7F7F, 40));
    slider->setDoubleValue(2000);
    EXPECT_EQ(slider->knobRectFlipped(true).x(), 201.0);
    slider->setDoubleValue(-2000);
    EXPECT_EQ(slider->knobRectFlipped(true).x(), 1.0);
}

// Records each action with the event that sent it.
struct Reported {
    ui::EventType event;
    double value;
};

class SliderDrag : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(240, 40);
        slider = makeSlider(&host, 1, -2000, 2000, 0);
        slider->move(0, 0);
        slider->setAction([this](QWidget* sender) {
            reports.push_back({ui::currentEventType(), static_cast<GradientSliderCell*>(sender)->doubleValue()});
        });
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QWidget host;
    GradientSliderCell* slider = nullptr;
    std::vector<Reported> reports;
};

TEST_F(SliderDrag, ADragOnTheKnobReportsBeginDragAndEnd) {
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(107, 9));
    QTest::mouseMove(slider, QPoint(132, 9));
    QTest::mouseMove(slider, QPoint(157, 12));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(157, 12));
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].event, ui::leftMouseDown);
    EXPECT_DOUBLE_EQ(reports[0].value, 0.0);  // grabbing the knob does not move it
    EXPECT_EQ(reports[1].event, ui::leftMouseDragged);
    EXPECT_DOUBLE_EQ(reports[1].value, 500.0);
    EXPECT_EQ(reports[2].event, ui::leftMouseDragged);
    EXPECT_DOUBLE_EQ(reports[2].value, 1000.0);
    EXPECT_EQ(reports[3].event, ui::leftMouseUp);
    EXPECT_DOUBLE_EQ(reports[3].value, 1000.0);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 1000.0);
}

TEST_F(SliderDrag, AClickOnTheGrooveJumpsThereAndCountsAsADrag) {
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(31, 9));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].event, ui::leftMouseDown);
    EXPECT_EQ(reports[1].event, ui::leftMouseUp);
    // The knob's middle goes under the pointer: its left edge at 24.5.
    EXPECT_DOUBLE_EQ(reports[0].value, (24.5 - 1.0) / 200.0 * 4000.0 - 2000.0);
    EXPECT_DOUBLE_EQ(slider->knobRectFlipped(true).center().x(), 31.0);
}

TEST_F(SliderDrag, DragsStopAtTheEndsOfTheRange) {
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(107, 9));
    QTest::mouseMove(slider, QPoint(239, 9));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(239, 9));
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 2000.0);
}

TEST_F(SliderDrag, ADoubleClickGivesTwoPairedBeginsAndEnds) {
    QTest::mouseDClick(slider, Qt::LeftButton, {}, QPoint(107, 9));
    ASSERT_EQ(reports.size(), 4u);
    const ui::EventType expected[] = {ui::leftMouseDown, ui::leftMouseUp, ui::leftMouseDown, ui::leftMouseUp};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(reports[i].event, expected[i]) << i;
}

TEST_F(SliderDrag, TheRightButtonNeitherMovesTheKnobNorReports) {
    // On the groove, where a left press would jump the knob, and on the knob itself.
    for (const QPoint at : {QPoint(31, 9), QPoint(107, 9)}) {
        QTest::mousePress(slider, Qt::RightButton, {}, at);
        QTest::mouseMove(slider, at + QPoint(60, 0));
        QTest::mouseRelease(slider, Qt::RightButton, {}, at + QPoint(60, 0));
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.0);
}

TEST_F(SliderDrag, SettingTheValueFromCodeReportsNothing) {
    slider->setDoubleValue(300);
    slider->setDoubleValue(99999);
    EXPECT_TRUE(reports.empty());
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 2000.0);
}

}  // namespace
