#pragma once
// What the plug-in tests share: a host making Huevista instances in a process whose global record
// is an empty one, and a controller that records what the plug-in sends it.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "global_record/global_data.h"
#include "global_record/popup_controller_interface.h"
#include "platform/host/fx_host.h"
#include "plugin/fx_huevista_plugin.h"

namespace plugintest {

// Installs a start-up that makes an empty global record (once per process) and returns it.
GlobalData* EmptyGlobalRecord();

FxHost::PlugInFactory HuevistaFactory();
std::shared_ptr<FxHuevistaPlugIn> PlugInOf(const FxHostInstance& instance);

// One call the controller received: the setter's name, its value (ints widened), the curve and
// mode for the curve setters.
struct ControllerCall {
    std::string setter;
    double value = 0;
    SplineCurveInfo curve{};
    int mode = -1;
};

class RecordingController : public PopupControllerInterface {
public:
    std::vector<ControllerCall> calls() const;
    void clear();

    void setSrcCamera(int v) override { record("setSrcCamera", v); }
    void setSrcRange(int v) override { record("setSrcRange", v); }
    void setTgtCamera(int v) override { record("setTgtCamera", v); }
    void setTgtRange(int v) override { record("setTgtRange", v); }
    void setExposure(double v) override { record("setExposure", v); }
    void setTemperature(double v) override { record("setTemperature", v); }
    void setTint(double v) override { record("setTint", v); }
    void setUseCST(int v) override { record("setUseCST", v); }
    void setUseOutputTx(int v) override { record("setUseOutputTx", v); }
    void setFalseColorType(int v) override { record("setFalseColorType", v); }
    void setFalseColorIndex(int v) override { record("setFalseColorIndex", v); }
    void setCCShadHue(double v) override { record("setCCShadHue", v); }
    void setCCShadAmt(double v) override { record("setCCShadAmt", v); }
    void setCCMidHue(double v) override { record("setCCMidHue", v); }
    void setCCMidAmt(double v) override { record("setCCMidAmt", v); }
    void setCCHighHue(double v) override { record("setCCHighHue", v); }
    void setCCHighAmt(double v) override { record("setCCHighAmt", v); }
    void setLift(double v) override { record("setLift", v); }
    void setGamma(double v) override { record("setGamma", v); }
    void setGain(double v) override { record("setGain", v); }
    void setSaturation(double v) override { record("setSaturation", v); }
    void setBlack(double v) override { record("setBlack", v); }
    void setMid(double v) override { record("setMid", v); }
    void setWhite(double v) override { record("setWhite", v); }
    void setProjColorSpaceIndex(int v) override { record("setProjColorSpaceIndex", v); }
    void setLGG(LGGInfo) override { record("setLGG", 0); }
    void setColorBallInfo(ColorBallInfo) override { record("setColorBallInfo", 0); }
    void setLevels(LevelsInfo) override { record("setLevels", 0); }
    void setCurve(SplineCurveInfo curve, int mode) override { record("setCurve", 0, curve, mode); }
    void setHSLCurve(SplineCurveInfo curve, int mode) override { record("setHSLCurve", 0, curve, mode); }
    void setHistogramData(HistogramBuckets) override { record("setHistogramData", 0); }
    void updateDownloadButton(bool show) override { record("updateDownloadButton", show); }
    void startUndoGroup(const std::string&) override { record("startUndoGroup", 0); }
    void endUndoGroup(const std::string&) override { record("endUndoGroup", 0); }
    // The attachment is recorded as "setApiManager" and kept (weakly) for apiManager().
    void setApiManager(std::weak_ptr<PROAPIAccessing> apiManager) override;
    std::weak_ptr<PROAPIAccessing> apiManager() const override;
    // No views: tests of the window hooks give the controller views of their own.
    QWidget* view() const override { return view_; }
    QWidget* backingView() const override { return view_; }
    void setWindow(QWidget* window) override;
    QWidget* window() const override;
    void setView(QWidget* view) { view_ = view; }
    void updatePopupGUI() override { record("updatePopupGUI", 0); }
    void resetScrollPos() override { record("resetScrollPos", 0); }

private:
    void record(const char* setter, double value, SplineCurveInfo curve = {}, int mode = -1);

    mutable std::mutex lock_;
    std::vector<ControllerCall> calls_;
    std::weak_ptr<PROAPIAccessing> apiManager_;
    QWidget* window_ = nullptr;
    QWidget* view_ = nullptr;
};

}  // namespace plugintest
