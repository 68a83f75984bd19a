// The control window of the real effect on the sample data, as a user leaves it or reads it: left
// alone with every section open it draws nothing, and every camera name of the camera list shows
// whole in its popup, or cut at its end with an ellipsis where a popup is too narrow for it.
#include <gtest/gtest.h>

#include <QEvent>
#include <QFontMetricsF>
#include <map>
#include <string>
#include <typeinfo>

#include "tests/command_line/window_session_suite.h"
#include "tests/support/control_window_probes.h"
#include "window/black_popup_button_cell.h"
#include "window/camera_selector.h"
#include "window/camera_selector_panel.h"
#include "window/popup_view.h"

namespace {

// Counts the paint events of every widget of the application, by the widget's class.
class PaintCounter final : public QObject {
public:
    PaintCounter() { QApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++total;
            ++byClass[typeid(*watched).name()];
        }
        return false;
    }
    std::string describe() const {
        std::string text;
        for (const auto& [name, count] : byClass) text += name + " " + std::to_string(count) + "; ";
        return text;
    }
    int total = 0;
    std::map<std::string, int> byClass;
};

class WindowSession : public hvtest::WindowSessionSuite {};

TEST_F(WindowSession, LeftAloneWithEverySectionOpenTheWindowDrawsNothing) {
    PopupView* popup = controller()->popupView();
    PaintCounter settling;
    hvtest::openEverySection(*popup);
    // Cameras chosen, so the camera selector and the camera settings show what they can.
    session->instance().edit(kParamSourceCamera, HostValue{12});
    session->instance().edit(kParamTargetCamera, HostValue{21});
    ASSERT_TRUE(hvtest::WaitUntil([&] { return popup->camSelectorPanel()->tgtProfileID() == 21; }));
    session->host().drain();

    // The window draws what it has to, once.
    hvtest::RunEvents(800);
    ASSERT_GT(settling.total, 0) << "the window never drew";
    for (int i = 0; i < PopupView::sectionCount; ++i) {
        const auto section = static_cast<PopupView::Section>(i);
        ASSERT_TRUE(popup->panel(section)->isVisible()) << "section " << i;
    }

    PaintCounter idle;
    hvtest::RunEvents(2000);
    EXPECT_EQ(idle.total, 0) << idle.describe();

    // Every value read from the host again, none of them changed: nothing to draw either.
    PaintCounter refreshed;
    controller()->updatePopupGUI();
    session->host().drain();
    hvtest::RunEvents(1000);
    EXPECT_EQ(refreshed.total, 0) << refreshed.describe();
}

// Each popup's items, as its title shows each: whole when it fits, else its beginning and an ellipsis.
void ExpectEveryTitleShown(BlackPopupButtonCell* popup, bool wholeExpected) {
    const QRectF titleRect = BlackPopupButtonCell::titleRectForBounds(QRectF(popup->rect()));
    const double room = BlackPopupButtonCell::titleWidth(titleRect.width());
    const QFontMetricsF metrics(popup->font());
    for (int i = 0; i < popup->count(); ++i) {
        const QString name = popup->itemText(i);
        const QString shown = popup->shownTitle(name, titleRect.width());
        EXPECT_LE(metrics.horizontalAdvance(shown), room) << name.toStdString();
        if (wholeExpected) {
            EXPECT_EQ(shown.toStdString(), name.toStdString()) << "does not fit in " << room;
        } else if (shown != name) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(name.startsWith(shown.chopped(1))) << shown.toStdString() << " for " << name.toStdString();
        }
    }
}

TEST_F(WindowSession, EveryCameraNameOfTheListShowsWholeOrEndsInAnEllipsis) {
    CameraSelectorPanel* panel = controller()->popupView()->camSelectorPanel();
    CameraSelector* selector = panel->srcCameraSelectBox;
    const auto popups = {selector->makePopup, selector->modelPopup, selector->profilePopup};
    ASSERT_NE(session->record()->cameraMap, nullptr);
    ASSERT_GE(session->record()->cameraMap->size(), 5u);

    // Every manufacturer, each model of it and each profile of it, at the window's own size.
    for (const auto& [profileID, record] : *session->record()->cameraMap) {
        SCOPED_TRACE(profileID);
        panel->setSrcProfileID(int(profileID));
        for (BlackPopupButtonCell* popup : popups) {
            ASSERT_GT(popup->count(), 0);
            ExpectEveryTitleShown(popup, true);
        }
    }

    // A longer list in the same popups: names wider than a popup keep their beginning.
    const QSize kept = selector->profilePopup->size();
    for (BlackPopupButtonCell* popup : popups) popup->resize(70, popup->height());
    panel->setSrcProfileID(41);  // the longest profile name of the list
    int cut = 0;
    for (BlackPopupButtonCell* popup : popups) {
        ExpectEveryTitleShown(popup, false);
        for (int i = 0; i < popup->count(); ++i)
            cut += popup->shownTitle(popup->itemText(i),
                                     BlackPopupButtonCell::titleRectForBounds(QRectF(popup->rect())).width()) !=
                   popup->itemText(i);
    }
    EXPECT_GT(cut, 3);
    for (BlackPopupButtonCell* popup : popups) popup->resize(kept.width(), popup->height());
}

}  // namespace
