// The whole control window as the nib builds it, every section open, with edited curves: the
// panels stack at their heights, and the picture is saved in the build folder for a look.
#include <gtest/gtest.h>
#include <QPainter>
#include <QScrollArea>

#include "tests/window/curve_views_environment.h"
#include "tests/window/qt_test_environment.h"
#include "window/backing_view.h"
#include "window/camera_selector_panel.h"
#include "window/curve_panel.h"
#include "window/header_panel.h"
#include "window/hsl_curve_panel.h"
#include "window/popup_view.h"
#include "window/title_panel.h"
#include "window/window_nib.h"

namespace {

TEST(ControlWindow, EveryPanelOpenStacksAndIsSaved) {
    curvetest::record();
    const WindowNib nib = loadWindowNib();
    PopupView* popup = nib.popupView;
    for (int i = 0; i < PopupView::sectionCount; ++i) {
        const auto section = static_cast<PopupView::Section>(i);
        if (!popup->isOpen(section)) popup->toggle(section);
    }
    popup->curvePanel()->setHandles(curve_points::rgbNeutralCurve(), 0);
    popup->curvePanel()->setHandles({{0.0, 0.05}, {0.3, 0.22}, {0.7, 0.8}, {1.0, 0.95}}, 1);
    popup->hslPanel()->setHandles({{0.1, 0.12}, {0.45, -0.08}, {0.8, 0.05}}, 0);
    popup->hslPanel()->setHandles({{0.3, -0.1}, {0.6, 0.1}}, 1);

    double expected = popup->titlePanel->height();
    for (int i = 0; i < PopupView::sectionCount; ++i) {
        const auto section = static_cast<PopupView::Section>(i);
        expected += popup->header(section)->height() + popup->panel(section)->height();
        // Each panel lies right under its header.
        EXPECT_EQ(popup->panel(section)->y(), popup->header(section)->y() + popup->header(section)->height()) << i;
    }
    EXPECT_EQ(popup->height(), expected);

    // Drawn on the window's dark ground, as the backing view shows it.
    QImage picture(popup->size(), QImage::Format_ARGB32);
    picture.fill(QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    popup->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(picture.save(QString(HUEVISTA_BINARY_DIR) + "/control_window_all_panels.png"));
    // The curve canvases are black where no curve runs.
    const QWidget* curveView = popup->curvePanel()->curveView;
    const QPoint inCurves = curveView->mapTo(popup, QPoint(20, 20));
    EXPECT_TRUE(testenv::near(picture, inCurves.x(), inCurves.y(), 0x000000, 0));
    delete nib.backingView;
}

}  // namespace
