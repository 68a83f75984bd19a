/*
 * Turns undo-group calls on the controller and change reports from the views' owner into text
 * lines in one list shared by the whole process. A test calls record() first, which installs the
 * logging controller and hands back the same global record on later calls. It then shows a view,
 * sends input and compares the list. Because the list outlives a single test, clearEvents() has to
 * run before the part being checked.
 */
#include "tests/window/curve_views_environment.h"

#include <QTest>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "tests/support/null_popup_controller.h"

namespace curvetest {

namespace {

struct RecordingController : hvtest::NullPopupController {
    void startUndoGroup(const std::string& name) override { log("start " + name); }
    void endUndoGroup(const std::string& name) override { log("end " + name); }
    void updateDownloadButton(bool show) override { log(std::string("downloadButton ") + (show ? "1" : "0")); }
};

std::string number(double v) {
    char text[32];
    // Three decimals keep tiny rounding noise out of the compared text: 0.54996 is logged as
    // 0.550.
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

}  // namespace

std::vector<std::string>& events() {
    static std::vector<std::string> log;
    return log;
}

void log(const std::string& entry) { events().push_back(entry); }

void clearEvents() { events().clear(); }

GlobalData* record() {
    static GlobalData* made = [] {
        // The static's initialiser runs once, so the hooks are set a single time, before
        // sharedInstance() is asked for the record.
        GDHuevista::setLifecycle(
            [](GDHuevista& self) {
                self._data = new GlobalData();
                self._data->controller.store(std::make_shared<RecordingController>());
                return true;
            },
            [](GDHuevista& self) {
                delete self._data;
                self._data = nullptr;
            });
        return GDHuevista::sharedInstance();
    }();
    return made;
}

std::string describe(const CurvePointList& points) {
    std::string text;
    // The leading space lets the pairs follow the mode number directly, as in "curve 1 (0.000,
    // 0.000)"; an empty list adds nothing.
    for (const CGPoint& p : points) text += " (" + number(p.x) + ", " + number(p.y) + ")";
    return text;
}

void RecordingOwner::curvePointsChanged(const CurvePointList& points, int mode) {
    log("curve " + std::to_string(mode) + describe(points));
}
void RecordingOwner::hslCurvePointsChanged(const CurvePointList& points, int mode) {
    log("hsl " + std::to_string(mode) + describe(points));
}
void RecordingOwner::srcProfileChanged(int id) { log("src " + std::to_string(id)); }
void RecordingOwner::tgtProfileChanged(int id) { log("tgt " + std::to_string(id)); }
void RecordingOwner::resizeUI() { log("resizeUI"); }
void RecordingOwner::srcRangeChanged(bool fullRange) { log(std::string("srcRange ") + (fullRange ? "1" : "0")); }
void RecordingOwner::tgtRangeChanged(bool fullRange) { log(std::string("tgtRange ") + (fullRange ? "1" : "0")); }
void RecordingOwner::cstChanged(bool usingCST) { log(std::string("cst ") + (usingCST ? "1" : "0")); }

void showAndWait(QWidget& widget) {
    widget.show();
    // A timeout only prints a message; the test carries on.
    if (!QTest::qWaitForWindowExposed(&widget)) std::fprintf(stderr, "window not exposed\n");
}

}  // namespace curvetest
