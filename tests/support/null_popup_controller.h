/*
 * A do-nothing base answers the whole controller interface, so a test overrides just the calls it
 * wants to see. On top of it, a recorder adds each download-button update to a list under a mutex,
 * and the test's thread takes a copy of that list under the same mutex. The calls stay in order of
 * arrival, so a test can check a sequence such as true, then false, and not just the last state.
 */
#pragma once
// A window controller that ignores every call; tests derive from it and override what they watch.

#include <mutex>
#include <string>
#include <vector>

#include "global_record/popup_controller_interface.h"

namespace hvtest {

struct NullPopupController : PopupControllerInterface {
    void setSrcCamera(int) override {}
    void setSrcRange(int) override {}
    void setTgtCamera(int) override {}
    void setTgtRange(int) override {}
    void setExposure(double) override {}
    void setTemperature(double) override {}
    void setTint(double) override {}
    void setUseCST(int) override {}
    void setUseOutputTx(int) override {}
    void setFalseColorType(int) override {}
    void setFalseColorIndex(int) override {}
    void setCCShadHue(double) override {}
    void setCCShadAmt(double) override {}
    void setCCMidHue(double) override {}
    void setCCMidAmt(double) override {}
    void setCCHighHue(double) override {}
    void setCCHighAmt(double) override {}
    void setLift(double) override {}
    void setGamma(double) override {}
    void setGain(double) override {}
    void setSaturation(double) override {}
    void setBlack(double) override {}
    void setMid(double) override {}
    void setWhite(double) override {}
    void setProjColorSpaceIndex(int) override {}
    void setLGG(LGGInfo) override {}
    void setColorBallInfo(ColorBallInfo) override {}
    void setLevels(LevelsInfo) override {}
    void setCurve(SplineCurveInfo, int) override {}
    void setHSLCurve(SplineCurveInfo, int) override {}
    void setHistogramData(HistogramBuckets) override {}
    void updateDownloadButton(bool) override {}
    void startUndoGroup(const std::string&) override {}
    void endUndoGroup(const std::string&) override {}
    void setApiManager(std::weak_ptr<PROAPIAccessing>) override {}
    // Stays empty even after setApiManager, which drops its argument; lock() on the result gives
    // null.
    std::weak_ptr<PROAPIAccessing> apiManager() const override { return {}; }
    QWidget* view() const override { return nullptr; }
    QWidget* backingView() const override { return nullptr; }
    void setWindow(QWidget*) override {}
    QWidget* window() const override { return nullptr; }
    void updatePopupGUI() override {}
    void resetScrollPos() override {}
};

// A window controller that records what profile downloads tell it of the download button; the
// calls arrive on the download's own thread.
struct DownloadButtonWatcher : NullPopupController {
    void updateDownloadButton(bool show) override {
        // push_back may move the vector's storage, so it must not run while seen() copies it.
        std::lock_guard lock(mutex);
        calls.push_back(show);
    }
    // Does not wait for calls: the list is complete only once the test knows that the download has
    // ended.
    std::vector<bool> seen() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::mutex mutex;
    std::vector<bool> calls;
};

}  // namespace hvtest
