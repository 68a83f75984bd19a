// The RGB curve editor: drags, insertions, double clicks, channel buttons and the reset button
// through synthetic mouse events, and pixel probes of its drawing.
#include <gtest/gtest.h>
#include <QTest>

#include "platform/ui/y_up.h"
#include "tests/window/curve_views_environment.h"
#include "tests/window/qt_test_environment.h"
#include "window/curve_panel.h"
#include "window/hover_button.h"

namespace {

using curvetest::events;

// Each event reduced to its kind, mode and number of points: "curve 0 x3".
std::vector<std::string> shapes() {
    std::vector<std::string> out;
    for (const std::string& e : events()) {
        if (e.rfind("curve ", 0) != 0) {
            out.push_back(e);
            continue;
        }
        const std::size_t points = static_cast<std::size_t>(std::count(e.begin(), e.end(), '('));
        out.push_back(e.substr(0, 7) + " x" + std::to_string(points));
    }
    return out;
}

// The largest red of the pixels within two rows of p (a thin antialiased line spans a few rows).
int reddest(const QImage& image, QPoint p) {
    int best = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const QRgb c = image.pixel(p.x(), p.y() + dy);
        if (qGreen(c) < 60 && qBlue(c) < 60) best = std::max(best, qRed(c));
    }
    return best;
}

class CurveEditor : public testing::Test {
protected:
    void SetUp() override {
        curvetest::record();
        ui::awakeFromNib(&panel);
        panel.setOwner(&owner);
        for (int m = 0; m < CurveView::modeCount; ++m) panel.setHandles(curve_points::rgbNeutralCurve(), m);
        curvetest::showAndWait(panel);
        curvetest::clearEvents();
    }

    // The Qt position of a point in curve units.
    QPoint at(double x, double y) const {
        const QRectF canvas = view->canvasRect();
        const QPointF up(canvas.x() + x * canvas.width(), canvas.y() + y * canvas.height());
        return ui::yUp(up, view->height()).toPoint();
    }
    // The Qt position of a point in the view's own (y-up) coordinates.
    QPoint viewPoint(double x, double y) const { return ui::yUp(QPointF(x, y), view->height()).toPoint(); }

    void press(QPoint p) { QTest::mousePress(view, Qt::LeftButton, {}, p); }
    void drag(QPoint p) { QTest::mouseMove(view, p); }
    void release(QPoint p) { QTest::mouseRelease(view, Qt::LeftButton, {}, p); }

    CurvePanel panel;
    CurveView* view = panel.curveView;
    curvetest::RecordingOwner owner;
};

TEST_F(CurveEditor, PressOnTheCurveInsertsWritesAtOnceAndDragsInOneGroup) {
    press(at(0.5, 0.5));
    drag(at(0.5, 0.6));
    drag(at(0.55, 0.7));
    release(at(0.55, 0.7));
    EXPECT_EQ(shapes(), (std::vector<std::string>{"start RGB Curves", "curve 0 x3", "curve 0 x3", "curve 0 x3",
                                                  "curve 0 x3", "end RGB Curves"}));
    const CurvePointList& list = view->handles()[0];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NEAR(list[1].x, 0.55, 0.005);
    EXPECT_NEAR(list[1].y, 0.7, 0.005);
    EXPECT_EQ(view->selectionLock(), -1);
}

TEST_F(CurveEditor, DraggingTheFirstPointKeepsItOnAnEdge) {
    press(at(0.0, 0.0) + QPoint(1, -1));  // (0, 0) itself stands for no position
    drag(at(0.3, 0.1));
    release(at(0.3, 0.1));
    EXPECT_EQ(shapes().front(), "start RGB Curves");
    EXPECT_EQ(shapes().back(), "end RGB Curves");
    const CGPoint first = view->handles()[0].front();
    EXPECT_NEAR(first.x, 0.3, 0.01);
    EXPECT_EQ(first.y, 0.0);
}

TEST_F(CurveEditor, PressAwayFromTheCurveDoesNothing) {
    press(at(0.2, 0.8));
    drag(at(0.3, 0.9));
    release(at(0.3, 0.9));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(view->handles()[0], curve_points::rgbNeutralCurve());
}

TEST_F(CurveEditor, ChannelButtonSelectsAModeWithoutAGroup) {
    const QPoint red = viewPoint(view->buttonX[1] + 7.0, view->buttonY + 7.0);
    QTest::mouseClick(view, Qt::LeftButton, {}, red);
    EXPECT_EQ(view->mode(), 1);
    EXPECT_TRUE(events().empty());
    QTest::mouseClick(view, Qt::LeftButton, {}, red);  // the selected button changes nothing
    EXPECT_EQ(view->mode(), 1);
    EXPECT_TRUE(events().empty());
}

TEST_F(CurveEditor, DoubleClicks) {
    // On the curve: the first click inserts a point, the second removes it again.
    QTest::mouseDClick(view, Qt::LeftButton, {}, at(0.4, 0.4));
    EXPECT_EQ(view->handles()[0], curve_points::rgbNeutralCurve());
    EXPECT_EQ(shapes(), (std::vector<std::string>{"start RGB Curves", "curve 0 x3", "curve 0 x3", "end RGB Curves",
                                                  "start RGB Curves", "curve 0 x2", "end RGB Curves"}));

    // On a handle of a two-point curve: nothing.
    curvetest::clearEvents();
    QTest::mouseDClick(view, Qt::LeftButton, {}, at(1.0, 1.0));
    EXPECT_EQ(view->handles()[0].size(), 2u);
    EXPECT_EQ(std::count(events().begin(), events().end(), "start RGB Curves"),
              std::count(events().begin(), events().end(), "end RGB Curves"));

    // On empty canvas: the curve is reset inside one group.
    panel.setHandles({{0.0, 0.2}, {0.5, 0.3}, {1.0, 0.9}}, 0);
    curvetest::clearEvents();
    QTest::mouseDClick(view, Qt::LeftButton, {}, at(0.2, 0.9));
    EXPECT_EQ(view->handles()[0], curve_points::rgbNeutralCurve());
    EXPECT_EQ(shapes(), (std::vector<std::string>{"start RGB Curves", "curve 0 x2", "end RGB Curves"}));
}

// The right button edits nothing: not a point on the curve, not the empty canvas, not a handle, not
// a channel button, and a right click during a left drag leaves the drag going.
TEST_F(CurveEditor, TheRightButtonEditsNothing) {
    const std::vector<CGPoint> shaped{{0.0, 0.2}, {0.5, 0.3}, {1.0, 0.9}};
    struct Case {
        const char* what;
        QPoint where;
        bool doubleClick;
    };
    const Case cases[] = {
        {"a click on the curve", at(0.25, 0.25), false},
        {"a click on a handle", at(0.5, 0.3), false},
        {"a double click on the curve", at(0.75, 0.6), true},
        {"a double click on empty canvas", at(0.2, 0.9), true},
        {"a click on a channel button", viewPoint(view->buttonX[1] + 7.0, view->buttonY + 7.0), false},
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
        EXPECT_EQ(view->mode(), 0) << c.what;
    }

    panel.setHandles(shaped, 0);
    curvetest::clearEvents();
    press(at(0.5, 0.3));
    QTest::mouseClick(view, Qt::RightButton, {}, at(0.5, 0.3));
    drag(at(0.5, 0.5));
    release(at(0.5, 0.5));
    EXPECT_EQ(shapes().front(), "start RGB Curves");
    EXPECT_EQ(std::count(events().begin(), events().end(), "end RGB Curves"), 1);
    EXPECT_EQ(events().back(), "end RGB Curves");
    EXPECT_NEAR(view->handles()[0][1].y, 0.5, 0.005);
}

TEST_F(CurveEditor, ResetButtonWritesAllFourCurvesWithoutAGroup) {
    panel.setHandles({{0.0, 0.2}, {1.0, 0.9}}, 2);
    EXPECT_TRUE(events().empty());  // host pushes report nothing
    QTest::mouseClick(panel.resetButton, Qt::LeftButton);
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "curve 0 (0.000, 0.000) (1.000, 1.000)", "curve 1 (0.000, 0.000) (1.000, 1.000)",
                            "curve 2 (0.000, 0.000) (1.000, 1.000)", "curve 3 (0.000, 0.000) (1.000, 1.000)"}));
}

TEST_F(CurveEditor, HoverShowsWhatAPressWouldDo) {
    QTest::mouseMove(view, at(1.0, 1.0) + QPoint(-1, 1));
    EXPECT_EQ(view->handleHovering(), 1);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view, at(0.5, 0.5));
    EXPECT_EQ(view->handleHovering(), -1);
    EXPECT_TRUE(view->curveHovering());
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(view, at(0.2, 0.8));
    EXPECT_FALSE(view->curveHovering());
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(events().empty());
}

TEST_F(CurveEditor, DrawsCanvasGridCurvesHandlesAndButtons) {
    panel.setHandles({{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}}, 1);
    view->setMode(1);
    const QImage image = testenv::grabbed(*view);
    const QRectF canvas = view->canvasRect();
    // Black canvas, dark grid at the quarter lines.
    EXPECT_TRUE(testenv::near(image, at(0.125, 0.9).x(), at(0.125, 0.9).y(), 0x000000, 0));
    const int gridX = static_cast<int>(canvas.x() + canvas.width() / 4.0);
    const int gridY = at(0.1, 0.9).y();
    EXPECT_TRUE(testenv::near(image, gridX, gridY, 0x161616, 0) || testenv::near(image, gridX + 1, gridY, 0x161616, 0));
    // The selected red curve passes through its middle point, under a white handle.
    EXPECT_TRUE(testenv::near(image, at(0.5, 0.25).x(), at(0.5, 0.25).y(), 0xFFFFFF, 0));
    const QPoint onRed = at(0.75, curve_points::rgbCurve(view->handles()[1]).evaluate(0.75f).y);
    EXPECT_GT(reddest(image, onRed), 150);
    // The unselected master curve is a faint line on the diagonal, where red is not.
    const QPoint onMaster = at(0.3, 0.3);
    EXPECT_GT(testenv::brightness(image, onMaster.x(), onMaster.y()), 20);
    // The four buttons: white, red, green, blue.
    const unsigned colours[] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int m = 0; m < 4; ++m) {
        const QPoint centre = viewPoint(view->buttonX[m] + 7.0, view->buttonY + 7.0);
        EXPECT_TRUE(testenv::near(image, centre.x(), centre.y(), colours[m], 2)) << m;
    }
    // The selection ring shows as a halo left of and below the red button only.
    const QPoint halo = viewPoint(view->buttonX[1] - 1.5, view->buttonY + 4.0);
    EXPECT_GT(qRed(image.pixel(halo)), 100);
    const QPoint noHalo = viewPoint(view->buttonX[2] - 1.5, view->buttonY + 4.0);
    EXPECT_EQ(testenv::alphaAt(image, noHalo.x(), noHalo.y()), 0);
}

}  // namespace
