// The panel base: text/slider pairs, slider schemes and the reset buttons' hover areas.
#include "window/panel_base.h"
#include "tests/window/qt_test_environment.h"
#include "window/gradient_slider_cell.h"
#include "window/hover_button.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

namespace {

struct Pair {
    QWidget parent;
    PanelBase panel{&parent};
    QLineEdit* text = new QLineEdit(&panel);
    GradientSliderCell* slider = new GradientSliderCell(&panel);
    Pair() {
        slider->setMinValue(0);
        slider->setMaxValue(200);
    }
};

TEST(PanelBasePairs, ATypedValueIsClampedRewrittenAndSetOnTheSlider) {
    struct Case {
        QString typed;
        int precision;
        QString shown;
        double sliderValue;
        bool entered = true;  // false: refused, for the caller to report nothing
    };
    // Text that is no number leaves the slider at 50 and shows its value again.
    for (const Case& c :
         {Case{"250", 0, "200", 200}, Case{"-5", 2, "0.00", 0}, Case{"12.3456", 3, "12.346", 12.3456},
          Case{"12.3456", 1, "12.3", 12.3456}, Case{"99.5", 7, "100", 99.5}, Case{"abc", 2, "50.00", 50, false},
          Case{"1,5", 1, "50.0", 50, false}, Case{"", 0, "50", 50, false}}) {
        Pair pair;
        pair.slider->setDoubleValue(50);
        pair.text->setText(c.typed);
        EXPECT_EQ(pair.panel.syncControlPairs(pair.text, pair.text, pair.slider, c.precision), c.entered)
            << c.typed.toStdString();
        EXPECT_EQ(pair.text->text(), c.shown) << c.typed.toStdString() << " at " << c.precision;
        EXPECT_DOUBLE_EQ(pair.slider->doubleValue(), c.sliderValue) << c.typed.toStdString();
    }
}

TEST(PanelBasePairs, TheSliderCopiesItsValueIntoTheTextAndOtherSendersChangeNothing) {
    Pair pair;
    pair.slider->setDoubleValue(123.456);
    pair.panel.syncControlPairs(pair.slider, pair.text, pair.slider, 2);
    EXPECT_EQ(pair.text->text(), "123.46");

    pair.text->setText("7");
    QLineEdit stranger;
    pair.panel.syncControlPairs(&stranger, pair.text, pair.slider, 2);
    EXPECT_EQ(pair.text->text(), "7");
    EXPECT_DOUBLE_EQ(pair.slider->doubleValue(), 123.456);
}

TEST(PanelBasePairs, AHostValueSetsTheSliderAndTheTextShowsTheSlidersValue) {
    Pair pair;
    pair.panel.setControlPair(1.005, pair.text, pair.slider, 2);
    EXPECT_DOUBLE_EQ(pair.slider->doubleValue(), 1.005);
    EXPECT_EQ(pair.text->text(), QString::asprintf("%1.2f", 1.005));
    pair.panel.setControlPair(500, pair.text, pair.slider, 0);  // beyond the range: the slider's clamp shows
    EXPECT_EQ(pair.text->text(), "200");
}

// The host's echo of a value the drag already left behind arrives while the slider is held: it
// must not pull the knob back, or the release would write the stale value.
TEST(PanelBasePairs, AHostValueWaitsWhileTheUserHoldsTheSlider) {
    Pair pair;
    pair.slider->resize(200, 20);
    pair.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pair.parent));
    std::vector<double> reported;
    pair.slider->setAction([&](QWidget*) { reported.push_back(pair.slider->doubleValue()); });
    QTest::mousePress(pair.slider, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(pair.slider, QPoint(150, 10));
    const double held = pair.slider->doubleValue();
    pair.panel.setControlPair(20, pair.text, pair.slider, 0);  // an older value of the drag
    EXPECT_DOUBLE_EQ(pair.slider->doubleValue(), held);
    QTest::mouseRelease(pair.slider, Qt::LeftButton, {}, QPoint(150, 10));
    ASSERT_FALSE(reported.empty());
    EXPECT_DOUBLE_EQ(reported.back(), held);
    pair.panel.setControlPair(20, pair.text, pair.slider, 0);  // let go: the host's value shows again
    EXPECT_DOUBLE_EQ(pair.slider->doubleValue(), 20);
}

TEST(PanelBasePairs, SetSliderGivesAGradientSliderItsSchemeAndDefault) {
    Pair pair;
    pair.panel.setSlider(pair.slider, 1, 6500);
    EXPECT_EQ(pair.slider->scheme(), 1);
    EXPECT_DOUBLE_EQ(pair.slider->defaultValue(), 6500);
    ui::Slider plain;
    pair.panel.setSlider(&plain, 2, 1);  // not a gradient slider: nothing to set, nothing breaks
}

TEST(PanelBasePairs, PopupHeightKeepsOriginAndWidth) {
    QWidget parent;
    PanelBase panel(&parent);
    panel.resize(300, 200);
    auto* child = new QWidget(&panel);
    ui::setFrame(child, QRectF(10, 20, 100, 50));
    panel.setPopupHeight(child, 80);
    EXPECT_EQ(ui::frame(child), QRectF(10, 20, 100, 80));
}

// A 300 x 200 panel inside a larger window; a reset button near its top right with a 120-point
// band, another that resets the area of a view near the bottom left.
class HoverTracking : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 300);
        panel = new PanelBase(&host);
        panel->setGeometry(0, 0, 300, 200);
        bandButton = new HoverButton(panel);
        ui::setFrame(bandButton, QRectF(250, 150, 20, 24));  // y up: Qt rows 26 to 49
        area = new QWidget(panel);
        ui::setFrame(area, QRectF(20, 20, 100, 50));  // y up: Qt rows 130 to 179
        areaButton = new HoverButton(panel);
        ui::setFrame(areaButton, QRectF(130, 20, 20, 24));
        panel->addTrackingForButton(bandButton, 120);
        panel->addTrackingForView(area, areaButton);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void moveTo(int x, int y) { QTest::mouseMove(&host, QPoint(x, y)); }

    QWidget host;
    PanelBase* panel = nullptr;
    HoverButton* bandButton = nullptr;
    HoverButton* areaButton = nullptr;
    QWidget* area = nullptr;
};

TEST_F(HoverTracking, ABandButtonLightsAcrossThePanelFromItsTopEdgeDown) {
    // The band: y up from 174 - 120 = 54 to 174, that is Qt rows 26 to 146, across the whole width.
    moveTo(10, 100);
    EXPECT_TRUE(bandButton->mouseIsOver());
    EXPECT_FALSE(areaButton->mouseIsOver());
    moveTo(10, 160);
    EXPECT_FALSE(bandButton->mouseIsOver());
    moveTo(295, 30);
    EXPECT_TRUE(bandButton->mouseIsOver());
    moveTo(150, 10);  // above the button's top edge
    EXPECT_FALSE(bandButton->mouseIsOver());
    moveTo(260, 40);  // over the button itself
    EXPECT_TRUE(bandButton->mouseIsOver());
    moveTo(350, 250);  // out of the panel altogether
    EXPECT_FALSE(bandButton->mouseIsOver());
}

TEST_F(HoverTracking, AViewButtonLightsOverThatViewOnly) {
    moveTo(50, 150);  // over the child view: the pointer's moves reach the panel through it
    EXPECT_TRUE(areaButton->mouseIsOver());
    EXPECT_FALSE(bandButton->mouseIsOver());
    moveTo(200, 150);
    EXPECT_FALSE(areaButton->mouseIsOver());
    moveTo(119, 175);
    EXPECT_TRUE(areaButton->mouseIsOver());
    moveTo(119, 185);
    EXPECT_FALSE(areaButton->mouseIsOver());
}

TEST_F(HoverTracking, AreasFollowTheGeometryWhenRebuilt) {
    ASSERT_EQ(panel->trackingAreas().size(), 2u);
    ui::setFrame(area, QRectF(200, 20, 60, 50));
    panel->updateTrackingAreas();
    ASSERT_EQ(panel->trackingAreas().size(), 2u);
    moveTo(50, 150);
    EXPECT_FALSE(areaButton->mouseIsOver());
    moveTo(230, 150);
    EXPECT_TRUE(areaButton->mouseIsOver());
}

}  // namespace
