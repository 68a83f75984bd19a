#pragma once
// What the plug-in, the downloader and the render call on the control window's controller.
// The controller is made on the main thread after start-up and kept in the global record; every
// host-to-window setter may be called from any thread and only queues the display work on the
// main thread.

#include <memory>
#include <string>

#include "state_record/grading_values.h"

class PROAPIAccessing;
class QWidget;

class PopupControllerInterface {
public:
    virtual ~PopupControllerInterface() = default;

    // Host-to-window setters (any thread; each returns at once).
    virtual void setSrcCamera(int id) = 0;
    virtual void setSrcRange(int fullRange) = 0;
    virtual void setTgtCamera(int id) = 0;
    virtual void setTgtRange(int fullRange) = 0;
    virtual void setExposure(double value) = 0;
    virtual void setTemperature(double value) = 0;
    virtual void setTint(double value) = 0;
    virtual void setUseCST(int on) = 0;
    virtual void setUseOutputTx(int on) = 0;
    virtual void setFalseColorType(int type) = 0;
    virtual void setFalseColorIndex(int index) = 0;
    virtual void setCCShadHue(double value) = 0;
    virtual void setCCShadAmt(double value) = 0;
    virtual void setCCMidHue(double value) = 0;
    virtual void setCCMidAmt(double value) = 0;
    virtual void setCCHighHue(double value) = 0;
    virtual void setCCHighAmt(double value) = 0;
    virtual void setLift(double value) = 0;
    virtual void setGamma(double value) = 0;
    virtual void setGain(double value) = 0;
    virtual void setSaturation(double value) = 0;
    virtual void setBlack(double value) = 0;
    virtual void setMid(double value) = 0;
    virtual void setWhite(double value) = 0;
    virtual void setProjColorSpaceIndex(int index) = 0;
    virtual void setLGG(LGGInfo value) = 0;
    virtual void setColorBallInfo(ColorBallInfo value) = 0;
    virtual void setLevels(LevelsInfo value) = 0;
    // mode 0 master, 1 red, 2 green, 3 blue.
    virtual void setCurve(SplineCurveInfo curve, int mode) = 0;
    // mode 0 hue, 1 saturation, 2 lightness.
    virtual void setHSLCurve(SplineCurveInfo curve, int mode) = 0;

    // Copies the three 256-bin counts on the caller's thread; the caller holds the histogram mutex.
    virtual void setHistogramData(HistogramBuckets buckets) = 0;

    // Shows (true) or hides the download button, queued to the main thread; any thread.
    virtual void updateDownloadButton(bool show) = 0;

    // Named undo groups around one drag (main thread).
    virtual void startUndoGroup(const std::string& name) = 0;
    virtual void endUndoGroup(const std::string& name) = 0;

    // Attaches the window to the instance of `apiManager` (any thread). The controller keeps it
    // weakly: once the instance has gone the controller is detached, never left pointing at freed
    // memory. An undo group that the controller opened through another instance is closed first,
    // never carried over to this one: ended on that instance while it exists, forgotten once it has
    // gone (its host side went with it).
    virtual void setApiManager(std::weak_ptr<PROAPIAccessing> apiManager) = 0;
    virtual std::weak_ptr<PROAPIAccessing> apiManager() const = 0;

    // The window's views (main thread). `view` is what the plug-in installs in the remote window
    // (the content root), `backingView` the content root itself; nullptr before they are loaded.
    virtual QWidget* view() const = 0;
    virtual QWidget* backingView() const = 0;
    // The remote window that holds the view, as the plug-in obtained it from the host.
    virtual void setWindow(QWidget* window) = 0;
    virtual QWidget* window() const = 0;

    // Full refresh of every panel from the attached instance's parameters.
    virtual void updatePopupGUI() = 0;
    // Scrolls the window back to the top (main thread).
    virtual void resetScrollPos() = 0;
};
