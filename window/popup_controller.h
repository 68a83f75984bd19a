#pragma once
#include "global_record/popup_controller_interface.h"
#include "platform/host/cm_time.h"
#include "platform/ui/nib_object.h"
#include "window/panel_owners.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <optional>

class FxParameterRetrievalAPI_v6;
class FxParameterSettingAPI_v5;
class FxCustomParameterActionAPI_v4;
class PROAPIAccessing;
class PopupView;
class BackingView;
class QScrollArea;
class QObject;
struct GlobalData;

// The one controller of the control window. It keeps the panels and the parameters of the effect
// instance it is attached to in step: values pushed by the host are queued to the main thread and
// shown; every edit in the window is written to the host inside one custom parameter action,
// only where the value differs; drags are named undo groups.
class PopupController : public PopupControllerInterface,
                        public HDRPanelOwner,
                        public CameraSelectionOwner,
                        public CameraAdvancedOwner,
                        public CameraSettingsOwner,
                        public ColorCorrectionOwner,
                        public HSLCurvesOwner,
                        public CurvesOwner,
                        public LevelsOwner,
                        public ui::NibObject {
public:
    // The controller with the nib "Window" loaded, its outlets connected and every view awake.
    // `global` holds the window mutex and the camera list (main thread).
    static std::shared_ptr<PopupController> initWithNibName(GlobalData* global);
    explicit PopupController(GlobalData* global);
    ~PopupController() override;

    void awakeFromNib() override;

    PopupView* popupView() const { return popupView_; }

    // ---- attachment and views
    void setApiManager(std::weak_ptr<PROAPIAccessing> apiManager);
    std::weak_ptr<PROAPIAccessing> apiManager() const;
    QWidget* view() const;
    QWidget* backingView() const;
    QScrollArea* scrollView() const;
    void setWindow(QWidget* window);
    QWidget* window() const;
    bool loadingUndoGroup() const;

    // ---- host to window (any thread; each queues its display operation)
    void setSrcCamera(int id) override;
    void setSrcRange(int fullRange) override;
    void setTgtCamera(int id) override;
    void setTgtRange(int fullRange) override;
    void setExposure(double value) override;
    void setTemperature(double value) override;
    void setTint(double value) override;
    void setUseCST(int on) override;
    void setUseOutputTx(int on) override;
    void setFalseColorType(int type) override;
    void setFalseColorIndex(int index) override;
    void setCCShadHue(double value) override;
    void setCCShadAmt(double value) override;
    void setCCMidHue(double value) override;
    void setCCMidAmt(double value) override;
    void setCCHighHue(double value) override;
    void setCCHighAmt(double value) override;
    void setLift(double value) override;
    void setGamma(double value) override;
    void setGain(double value) override;
    void setSaturation(double value) override;
    void setBlack(double value) override;
    void setMid(double value) override;
    void setWhite(double value) override;
    void setProjColorSpaceIndex(int index) override;
    void setLGG(LGGInfo value) override;
    void setColorBallInfo(ColorBallInfo value) override;
    void setLevels(LevelsInfo value) override;
    void setCurve(SplineCurveInfo curve, int mode) override;
    void setHSLCurve(SplineCurveInfo curve, int mode) override;

    // ---- display operations (main thread)
    void doSetSrcCamera(int id);
    void doSetSrcRange(int fullRange);
    void doSetTgtCamera(int id);
    void doSetTgtRange(int fullRange);
    void doSetExposure(double value);
    void doSetTemperature(double value);
    void doSetTint(double value);
    void doSetUseCST(int on);
    void doSetUseOutputTx(int on);
    void doSetFalseColorType(int type);
    void doSetFalseColorIndex(int index);
    void doSetCCShadHue(double value);
    void doSetCCShadAmt(double value);
    void doSetCCMidHue(double value);
    void doSetCCMidAmt(double value);
    void doSetCCHighHue(double value);
    void doSetCCHighAmt(double value);
    void doSetLift(double value);
    void doSetGamma(double value);
    void doSetGain(double value);
    void doSetSaturation(double value);
    void doSetBlack(double value);
    void doSetMid(double value);
    void doSetWhite(double value);
    void doSetProjColorSpaceIndex(int index);
    void doSetLGG(LGGInfo value);
    void doSetColorBallInfo(ColorBallInfo value);
    void doSetLevels(LevelsInfo value);
    void doSetCurve(SplineCurveInfo curve, int mode);
    void doSetHSLCurve(SplineCurveInfo curve, int mode);

    // ---- window to host (main thread; the panels' owner protocols)
    void exposureChanged(double value) override;
    void temperatureChanged(double value) override;
    void tintChanged(double value) override;
    void outputTxChanged(bool on) override;
    void falseColorTypeChanged(int type) override;
    void falseColorIndexChanged(int index) override;
    void projectColorSpaceChanged(int value) override;
    void srcRangeChanged(bool fullRange) override;
    void tgtRangeChanged(bool fullRange) override;
    void cstChanged(bool usingCST) override;
    void srcProfileChanged(int profileID) override;
    void tgtProfileChanged(int profileID) override;
    void colorSaturationChanged(double value) override;
    void ballsChanged(ColorBallInfo* info) override;
    void lggChanged(LGGInfo* info) override;
    void LevelsChanged(LevelsInfo levels) override;
    void LevelsChanged(LevelsInfo levels, int pos) override;
    void curvePointsChanged(const CurvePointList& points, int mode) override;
    void hslCurvePointsChanged(const CurvePointList& points, int mode) override;

    // ---- update operations: write only what differs from the host's value
    void updateFloat(double value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                     FxParameterRetrievalAPI_v6* getApi);
    bool updateInt(int value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                   FxParameterRetrievalAPI_v6* getApi);
    void updateBool(bool value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                    FxParameterRetrievalAPI_v6* getApi);

    // ---- refresh, histogram, download button, undo groups, small services
    void updatePopupGUI() override;
    void setHistogramData(HistogramBuckets buckets) override;
    void updateDownloadButton(bool show) override;
    void startUndoGroup(const std::string& name) override;
    void endUndoGroup(const std::string& name) override;
    void resetScrollPos() override;
    void resizeUI() override;
    int getSrcCameraProfileID() override;
    int getTgtCameraProfileID() override;
    int getSrcCameraRange() override;
    int getTgtCameraRange() override;

private:
    struct Apis {
        FxCustomParameterActionAPI_v4* action = nullptr;
        FxParameterSettingAPI_v5* set = nullptr;
        FxParameterRetrievalAPI_v6* get = nullptr;
        CMTime time{};
    };
    // Runs `writes` inside one custom parameter action of the attached instance, or logs what is
    // missing (with `method`, the handler's full name) and writes nothing.
    template <class Writes>
    void withParameterAction(const char* method, Writes&& writes);
    // The single values: shown through their panel field (main thread), queued to be shown, or
    // written to the host when they differ (`method` names the handler in the logs).
    void showParameter(std::uint32_t param, double value);
    void queueShowParameter(std::uint32_t param, double value);
    void writeParameter(const char* method, std::uint32_t param, double value);
    // The full refresh: read at one time on the calling thread, shown on the main thread.
    struct HostSnapshot;
    std::optional<HostSnapshot> readHostSnapshot();
    void showHostSnapshot(const HostSnapshot& snapshot);
    void showHostStructures(const HostSnapshot& snapshot);
    bool profilePackMissing(const HostSnapshot& snapshot) const;
    int profileRangeClass(int profileID) const;
    void profileChanged(int profileID, bool source);
    void writeCurve(const CurvePointList& points, std::uint32_t param);
    void queue(std::function<void()> work);
    void lockWindow();
    void unlockWindow();
    // Ends an open undo group on the instance that opened it (window mutex held).
    void closeUndoGroupOf(const std::shared_ptr<PROAPIAccessing>& owner);

    GlobalData* global_;
    std::unique_ptr<QObject> mainQueue_;  // context of queued display work; gone with the controller
    PopupView* popupView_ = nullptr;
    QPointer<QWidget> backingView_;  // the nib's root; deleted with the controller unless a window holds it
    QPointer<QScrollArea> scrollView_;
    QPointer<QWidget> window_;
    mutable std::mutex attachmentLock_;
    std::weak_ptr<PROAPIAccessing> apiManager_;
    std::mutex fallbackWindowLock_;                  // the window mutex when there is no global record (tests)
    bool loadingUndoGroup_ = false;                  // window mutex
    std::weak_ptr<PROAPIAccessing> undoGroupOwner_;  // window mutex: the instance the group is open on
};
