#include "window/popup_controller.h"

#include "app/global_data.h"
#include "camera_profiles/camera_records.h"
#include "camera_profiles/plugin_reg_funcs.h"
#include "platform/host/fx_action_apis.h"
#include "platform/host/fx_parameter_apis.h"
#include "platform/log/shr_log.h"
#include "platform/ui/main_queue.h"
#include "window/backing_view.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector_panel.h"
#include "window/camera_settings_panel.h"
#include "window/color_correction_panel.h"
#include "window/curve_panel.h"
#include "window/hdr_panel.h"
#include "window/hsl_curve_panel.h"
#include "window/levels_panel.h"
#include "window/popup_view.h"
#include "window/value_holders/fx_curve.h"
#include "window/value_holders/spline_curve_data2.h"
#include "window/value_holders/tolerance.h"
#include "window/window_nib.h"

#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <cstring>

#define HV_METHOD(selector) "-[PopupController " selector "]"

namespace {

using value_holders::WithinTolerance;

// Parameter ids that the window edits.
enum : std::uint32_t {
    kSrcCamera = 3, kSrcRange = 4, kTgtCamera = 5, kTgtRange = 6,
    kExposure = 7, kTemperature = 8, kTint = 9, kUseCST = 10, kUseOutputTx = 11,
    kFalseColorType = 12, kFalseColorIndex = 13,
    kShadHue = 15, kShadAmt = 16, kMidHue = 17, kMidAmt = 18, kHighHue = 19, kHighAmt = 20,
    kLift = 21, kGamma = 22, kGain = 23, kSaturation = 24, kBlack = 25, kMid = 26, kWhite = 27,
    kCurves = 28, kHSLCurves = 32, kProjColorSpace = 41,
};

// The points of a curve that the panels show: RGB curves take a slot whose x and y are both at
// least 0, HSL curves (whose y may be negative) one whose x is; NaN fails both tests.
CurvePointList pointsOf(const SplineCurveInfo& curve, bool hsl)
{
    CurvePointList points;
    points.reserve(10);
    for (int i = 0; i < 10; ++i)
        if (curve.x[i] >= 0.0 && (hsl || curve.y[i] >= 0.0))
            points.push_back(CGPoint{curve.x[i], curve.y[i]});
    return points;
}

bool samePoints(const CurvePointList& shown, const CurvePointList& pushed)
{
    if (shown.size() != pushed.size())
        return false;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!WithinTolerance(shown[i].x, pushed[i].x) || !WithinTolerance(shown[i].y, pushed[i].y))
            return false;
    return true;
}

}  // namespace

// ---- creation

std::shared_ptr<PopupController> PopupController::initWithNibName(GlobalData* global)
{
    auto controller = std::make_shared<PopupController>(global);
    const WindowNib nib = buildWindowNib();
    controller->backingView_ = nib.backingView;
    controller->scrollView_ = nib.scrollView;
    controller->popupView_ = nib.popupView;
    awakeWindowNib(nib);
    controller->awakeFromNib();
    return controller;
}

PopupController::PopupController(GlobalData* global) : global_(global), mainQueue_(std::make_unique<QObject>()) {}

PopupController::~PopupController()
{
    if (backingView_ != nullptr && backingView_->parentWidget() == nullptr)
        delete backingView_.data();
}

void PopupController::awakeFromNib()
{
    if (popupView_ != nullptr)
        popupView_->setController(this);
}

// ---- attachment and views

void PopupController::setApiManager(std::weak_ptr<PROAPIAccessing> apiManager)
{
    // An undo group opened through another instance is closed on it first; it is never carried
    // over to the instance attached now.
    lockWindow();
    if (loadingUndoGroup_) {
        const std::shared_ptr<PROAPIAccessing> owner = undoGroupOwner_.lock();
        const std::shared_ptr<PROAPIAccessing> next = apiManager.lock();
        if (owner == nullptr || owner != next)
            closeUndoGroupOf(owner);
    }
    {
        std::lock_guard lock(attachmentLock_);
        apiManager_ = std::move(apiManager);
    }
    unlockWindow();
}

std::weak_ptr<PROAPIAccessing> PopupController::apiManager() const
{
    std::lock_guard lock(attachmentLock_);
    return apiManager_;
}

QWidget* PopupController::view() const
{
    return backingView_.data();
}

QWidget* PopupController::backingView() const
{
    return backingView_.data();
}

QScrollArea* PopupController::scrollView() const
{
    return scrollView_.data();
}

void PopupController::setWindow(QWidget* window)
{
    std::lock_guard lock(attachmentLock_);
    window_ = window;
}

QWidget* PopupController::window() const
{
    std::lock_guard lock(attachmentLock_);
    return window_.data();
}

bool PopupController::loadingUndoGroup() const
{
    auto* self = const_cast<PopupController*>(this);
    self->lockWindow();
    const bool open = loadingUndoGroup_;
    self->unlockWindow();
    return open;
}

void PopupController::queue(std::function<void()> work)
{
    ui::dispatchToMainQueue(mainQueue_.get(), std::move(work));
}

// ---- host to window

void PopupController::setSrcCamera(int id) { queue([this, id] { doSetSrcCamera(id); }); }
void PopupController::setSrcRange(int on) { queue([this, on] { doSetSrcRange(on); }); }
void PopupController::setTgtCamera(int id) { queue([this, id] { doSetTgtCamera(id); }); }
void PopupController::setTgtRange(int on) { queue([this, on] { doSetTgtRange(on); }); }
void PopupController::setExposure(double v) { queue([this, v] { doSetExposure(v); }); }
void PopupController::setTemperature(double v) { queue([this, v] { doSetTemperature(v); }); }
void PopupController::setTint(double v) { queue([this, v] { doSetTint(v); }); }
void PopupController::setUseCST(int on) { queue([this, on] { doSetUseCST(on); }); }
void PopupController::setUseOutputTx(int on) { queue([this, on] { doSetUseOutputTx(on); }); }
void PopupController::setFalseColorType(int t) { queue([this, t] { doSetFalseColorType(t); }); }
void PopupController::setFalseColorIndex(int i) { queue([this, i] { doSetFalseColorIndex(i); }); }
void PopupController::setCCShadHue(double v) { queue([this, v] { doSetCCShadHue(v); }); }
void PopupController::setCCShadAmt(double v) { queue([this, v] { doSetCCShadAmt(v); }); }
void PopupController::setCCMidHue(double v) { queue([this, v] { doSetCCMidHue(v); }); }
void PopupController::setCCMidAmt(double v) { queue([this, v] { doSetCCMidAmt(v); }); }
void PopupController::setCCHighHue(double v) { queue([this, v] { doSetCCHighHue(v); }); }
void PopupController::setCCHighAmt(double v) { queue([this, v] { doSetCCHighAmt(v); }); }
void PopupController::setLift(double v) { queue([this, v] { doSetLift(v); }); }
void PopupController::setGamma(double v) { queue([this, v] { doSetGamma(v); }); }
void PopupController::setGain(double v) { queue([this, v] { doSetGain(v); }); }
void PopupController::setSaturation(double v) { queue([this, v] { doSetSaturation(v); }); }
void PopupController::setBlack(double v) { queue([this, v] { doSetBlack(v); }); }
void PopupController::setMid(double v) { queue([this, v] { doSetMid(v); }); }
void PopupController::setWhite(double v) { queue([this, v] { doSetWhite(v); }); }
void PopupController::setProjColorSpaceIndex(int i) { queue([this, i] { doSetProjColorSpaceIndex(i); }); }
void PopupController::setLGG(LGGInfo v) { queue([this, v] { doSetLGG(v); }); }
void PopupController::setColorBallInfo(ColorBallInfo v) { queue([this, v] { doSetColorBallInfo(v); }); }
void PopupController::setLevels(LevelsInfo v) { queue([this, v] { doSetLevels(v); }); }
void PopupController::setCurve(SplineCurveInfo c, int mode) { queue([this, c, mode] { doSetCurve(c, mode); }); }
void PopupController::setHSLCurve(SplineCurveInfo c, int mode) { queue([this, c, mode] { doSetHSLCurve(c, mode); }); }

// ---- display operations

namespace {

template <class Panel, class Get, class Set>
void showFloat(Panel* panel, double value, Get get, Set set)
{
    if (panel != nullptr && !WithinTolerance((panel->*get)(), value))
        (panel->*set)(value);
}

template <class Panel, class Value, class Get, class Set>
void showExact(Panel* panel, Value value, Get get, Set set)
{
    if (panel != nullptr && (panel->*get)() != value)
        (panel->*set)(value);
}

// One field of a structure the panel shows: replaced (the others kept) when it differs.
template <class Panel, class Info, class Get, class Set>
void showField(Panel* panel, double value, Get get, Set set, double Info::*field)
{
    if (panel == nullptr)
        return;
    Info info = (panel->*get)();
    if (WithinTolerance(info.*field, value))
        return;
    info.*field = value;
    (panel->*set)(info);
}

template <class Panel>
void showBallField(Panel* panel, double value, double (ColorBallInfo::*pair)[2], int index)
{
    if (panel == nullptr)
        return;
    ColorBallInfo info = panel->ballInfo();
    if (WithinTolerance((info.*pair)[index], value))
        return;
    (info.*pair)[index] = value;
    panel->setBallInfo(info);
}

template <class Panel>
void showCurve(Panel* panel, const SplineCurveInfo& curve, int mode, bool hsl)
{
    if (panel == nullptr || mode < 0 || mode >= static_cast<int>(panel->handles().size()))
        return;
    const CurvePointList pushed = pointsOf(curve, hsl);
    if (!samePoints(panel->handles()[mode], pushed))
        panel->setHandles(pushed, mode);
}

}  // namespace

void PopupController::doSetExposure(double v)
{
    showFloat(popupView_->camSettingsPanel(), v, &CameraSettingsPanel::exposure, &CameraSettingsPanel::setExposure);
}
void PopupController::doSetTemperature(double v)
{
    showFloat(popupView_->camSettingsPanel(), v, &CameraSettingsPanel::temperature, &CameraSettingsPanel::setTemperature);
}
void PopupController::doSetTint(double v)
{
    showFloat(popupView_->camSettingsPanel(), v, &CameraSettingsPanel::tint, &CameraSettingsPanel::setTint);
}
void PopupController::doSetSaturation(double v)
{
    showFloat(popupView_->colorPanel(), v, &ColorCorrectionPanel::saturation, &ColorCorrectionPanel::setSaturation);
}
void PopupController::doSetLift(double v)
{
    showField(popupView_->colorPanel(), v, &ColorCorrectionPanel::lggInfo, &ColorCorrectionPanel::setLggInfo, &LGGInfo::lift);
}
void PopupController::doSetGamma(double v)
{
    showField(popupView_->colorPanel(), v, &ColorCorrectionPanel::lggInfo, &ColorCorrectionPanel::setLggInfo, &LGGInfo::gamma);
}
void PopupController::doSetGain(double v)
{
    showField(popupView_->colorPanel(), v, &ColorCorrectionPanel::lggInfo, &ColorCorrectionPanel::setLggInfo, &LGGInfo::gain);
}
void PopupController::doSetCCShadHue(double v) { showBallField(popupView_->colorPanel(), v, &ColorBallInfo::s, 1); }
void PopupController::doSetCCShadAmt(double v) { showBallField(popupView_->colorPanel(), v, &ColorBallInfo::s, 0); }
void PopupController::doSetCCMidHue(double v) { showBallField(popupView_->colorPanel(), v, &ColorBallInfo::m, 1); }
void PopupController::doSetCCMidAmt(double v) { showBallField(popupView_->colorPanel(), v, &ColorBallInfo::m, 0); }
void PopupController::doSetCCHighHue(double v) { showBallField(popupView_->colorPanel(), v, &ColorBallInfo::h, 1); }
void PopupController::doSetCCHighAmt(double v) { showBallField(popupView_->colorPanel(), v, &ColorBallInfo::h, 0); }
void PopupController::doSetBlack(double v)
{
    showField(popupView_->levelsPanel(), v, &LevelsPanel::getLevels, &LevelsPanel::setLevels, &LevelsInfo::b);
}
void PopupController::doSetMid(double v)
{
    showField(popupView_->levelsPanel(), v, &LevelsPanel::getLevels, &LevelsPanel::setLevels, &LevelsInfo::m);
}
void PopupController::doSetWhite(double v)
{
    showField(popupView_->levelsPanel(), v, &LevelsPanel::getLevels, &LevelsPanel::setLevels, &LevelsInfo::w);
}
void PopupController::doSetSrcCamera(int id)
{
    showExact(popupView_->camSelectorPanel(), id, &CameraSelectorPanel::srcProfileID, &CameraSelectorPanel::setSrcProfileID);
}
void PopupController::doSetTgtCamera(int id)
{
    showExact(popupView_->camSelectorPanel(), id, &CameraSelectorPanel::tgtProfileID, &CameraSelectorPanel::setTgtProfileID);
}
void PopupController::doSetFalseColorType(int t)
{
    showExact(popupView_->camSettingsPanel(), t, &CameraSettingsPanel::falseColorType, &CameraSettingsPanel::setFalseColorType);
}
void PopupController::doSetFalseColorIndex(int i)
{
    showExact(popupView_->camSettingsPanel(), i, &CameraSettingsPanel::falseColorIndex, &CameraSettingsPanel::setFalseColorIndex);
}
void PopupController::doSetUseOutputTx(int on)
{
    showExact(popupView_->camSettingsPanel(), on != 0, &CameraSettingsPanel::outputTx, &CameraSettingsPanel::setOutputTx);
}
void PopupController::doSetUseCST(int on)
{
    showExact(popupView_->camAdvancedPanel(), on != 0, &CameraAdvancedPanel::usingCST, &CameraAdvancedPanel::setUsingCST);
}
void PopupController::doSetSrcRange(int on)
{
    showExact(popupView_->camAdvancedPanel(), on != 0, &CameraAdvancedPanel::srcRange, &CameraAdvancedPanel::setSrcRange);
}
void PopupController::doSetTgtRange(int on)
{
    showExact(popupView_->camAdvancedPanel(), on != 0, &CameraAdvancedPanel::tgtRange, &CameraAdvancedPanel::setTgtRange);
}
void PopupController::doSetProjColorSpaceIndex(int index)
{
    showExact(popupView_->hdrPanel(), index, &HDRPanel::projectColorSpaceIdx, &HDRPanel::setProjectColorSpaceIdx);
    if (auto* settings = popupView_->camSettingsPanel())
        settings->setOutputTxIdx(index);
}
void PopupController::doSetLGG(LGGInfo v)
{
    if (auto* panel = popupView_->colorPanel())
        panel->setLggInfo(v);
}
void PopupController::doSetColorBallInfo(ColorBallInfo v)
{
    if (auto* panel = popupView_->colorPanel())
        panel->setBallInfo(v);
}
void PopupController::doSetLevels(LevelsInfo v)
{
    if (auto* panel = popupView_->levelsPanel())
        panel->setLevels(v);
}
void PopupController::doSetCurve(SplineCurveInfo curve, int mode)
{
    showCurve(popupView_->curvePanel(), curve, mode, false);
}
void PopupController::doSetHSLCurve(SplineCurveInfo curve, int mode)
{
    showCurve(popupView_->hslPanel(), curve, mode, true);
}

// ---- window to host

template <class Writes>
void PopupController::withParameterAction(const char* method, Writes&& writes)
{
    const std::shared_ptr<PROAPIAccessing> api = apiManager().lock();
    Apis apis;
    apis.action = api != nullptr ? api->apiForProtocol<FxCustomParameterActionAPI_v4>() : nullptr;
    if (apis.action == nullptr) {
        shrLog("FxCustomParameterActionAPI_v4 not available: %s:%d\n", method, __LINE__);
        return;
    }
    apis.action->startAction(this);
    apis.time = apis.action->currentTime();
    apis.set = api->apiForProtocol<FxParameterSettingAPI_v5>();
    if (apis.set == nullptr) {
        shrLog("FxParameterSettingAPI_v5 not available: %s:%d", method, __LINE__);
        apis.action->endAction(this);
        return;
    }
    apis.get = api->apiForProtocol<FxParameterRetrievalAPI_v6>();
    if (apis.get == nullptr) {
        shrLog("FxParameterRetrievalAPI_v6 not available: %s:%d", method, __LINE__);
        apis.action->endAction(this);
        return;
    }
    writes(apis);
    apis.action->endAction(this);
}

// A read that fails counts as a difference, so the edit is written.
void PopupController::updateFloat(double value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                                  FxParameterRetrievalAPI_v6* getApi)
{
    double current = 0.0;
    const bool read = getApi->getFloatValue(&current, param, time);
    if (!read || !WithinTolerance(value, current))
        setApi->setFloatValue(value, param, time);
}

bool PopupController::updateInt(int value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                                FxParameterRetrievalAPI_v6* getApi)
{
    int current = 0;
    const bool read = getApi->getIntValue(&current, param, time);
    if (read && current == value)
        return false;
    setApi->setIntValue(value, param, time);
    return true;
}

void PopupController::updateBool(bool value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                                 FxParameterRetrievalAPI_v6* getApi)
{
    bool current = false;
    const bool read = getApi->getBoolValue(&current, param, time);
    if (!read || current != value)
        setApi->setBoolValue(value, param, time);
}

#define HV_FLOAT_HANDLER(name, param)                                                          \
    void PopupController::name(double value)                                                   \
    {                                                                                          \
        withParameterAction(HV_METHOD(#name ":"), [&](const Apis& a) {                         \
            updateFloat(value, param, a.time, a.set, a.get);                                   \
        });                                                                                    \
    }

HV_FLOAT_HANDLER(exposureChanged, kExposure)
HV_FLOAT_HANDLER(temperatureChanged, kTemperature)
HV_FLOAT_HANDLER(tintChanged, kTint)
HV_FLOAT_HANDLER(colorSaturationChanged, kSaturation)

void PopupController::outputTxChanged(bool on)
{
    withParameterAction(HV_METHOD("outputTxChanged:"), [&](const Apis& a) { updateBool(on, kUseOutputTx, a.time, a.set, a.get); });
}
void PopupController::falseColorTypeChanged(int type)
{
    withParameterAction(HV_METHOD("falseColorTypeChanged:"), [&](const Apis& a) { updateInt(type, kFalseColorType, a.time, a.set, a.get); });
}
void PopupController::falseColorIndexChanged(int index)
{
    withParameterAction(HV_METHOD("falseColorIndexChanged:"), [&](const Apis& a) { updateInt(index, kFalseColorIndex, a.time, a.set, a.get); });
}
void PopupController::projectColorSpaceChanged(int value)
{
    withParameterAction(HV_METHOD("projectColorSpaceChanged:"), [&](const Apis& a) { updateInt(value, kProjColorSpace, a.time, a.set, a.get); });
}
void PopupController::srcRangeChanged(bool on)
{
    withParameterAction(HV_METHOD("srcRangeChanged:"), [&](const Apis& a) { updateBool(on, kSrcRange, a.time, a.set, a.get); });
}
void PopupController::tgtRangeChanged(bool on)
{
    withParameterAction(HV_METHOD("tgtRangeChanged:"), [&](const Apis& a) { updateBool(on, kTgtRange, a.time, a.set, a.get); });
}
void PopupController::cstChanged(bool on)
{
    withParameterAction(HV_METHOD("cstChanged:"), [&](const Apis& a) { updateBool(on, kUseCST, a.time, a.set, a.get); });
}

void PopupController::ballsChanged(ColorBallInfo* info)
{
    if (info == nullptr)
        return;
    const ColorBallInfo v = *info;
    withParameterAction(HV_METHOD("ballsChanged:"), [&](const Apis& a) {
        updateFloat(v.s[0], kShadAmt, a.time, a.set, a.get);
        updateFloat(v.s[1], kShadHue, a.time, a.set, a.get);
        updateFloat(v.m[0], kMidAmt, a.time, a.set, a.get);
        updateFloat(v.m[1], kMidHue, a.time, a.set, a.get);
        updateFloat(v.h[0], kHighAmt, a.time, a.set, a.get);
        updateFloat(v.h[1], kHighHue, a.time, a.set, a.get);
    });
}

void PopupController::lggChanged(LGGInfo* info)
{
    if (info == nullptr)
        return;
    const LGGInfo v = *info;
    withParameterAction(HV_METHOD("lggChanged:"), [&](const Apis& a) {
        updateFloat(v.lift, kLift, a.time, a.set, a.get);
        updateFloat(v.gamma, kGamma, a.time, a.set, a.get);
        updateFloat(v.gain, kGain, a.time, a.set, a.get);
    });
}

void PopupController::LevelsChanged(LevelsInfo levels)
{
    withParameterAction(HV_METHOD("LevelsChanged:"), [&](const Apis& a) {
        updateFloat(levels.b, kBlack, a.time, a.set, a.get);
        updateFloat(levels.m, kMid, a.time, a.set, a.get);
        updateFloat(levels.w, kWhite, a.time, a.set, a.get);
    });
}

void PopupController::LevelsChanged(LevelsInfo levels, int pos)
{
    withParameterAction(HV_METHOD("LevelsChanged:pos:"), [&](const Apis& a) {
        if (pos == 0)
            updateFloat(levels.w, kWhite, a.time, a.set, a.get);
        else if (pos == 1)
            updateFloat(levels.m, kMid, a.time, a.set, a.get);
        else if (pos == 2)
            updateFloat(levels.b, kBlack, a.time, a.set, a.get);
    });
}

void PopupController::srcProfileChanged(int profileID)
{
    profileChanged(profileID, true);
}

void PopupController::tgtProfileChanged(int profileID)
{
    profileChanged(profileID, false);
}

void PopupController::profileChanged(int profileID, bool source)
{
    // The range class of the profile's record: "Full" 1, "Limited" 0, anything else (or no record,
    // which is looked up without being added) 2.
    int rangeClass = 2;
    if (global_ != nullptr && global_->cameraMap != nullptr) {
        const auto found = global_->cameraMap->find(static_cast<std::uint32_t>(profileID));
        if (found != global_->cameraMap->end() && found->second != nullptr) {
            const auto* info = static_cast<const CameraProfileInfo*>(found->second);
            if (std::strcmp(info->range, "Full") == 0)
                rangeClass = 1;
            else if (std::strcmp(info->range, "Limited") == 0)
                rangeClass = 0;
        }
    }
    const char* method = source ? HV_METHOD("srcProfileChanged:") : HV_METHOD("tgtProfileChanged:");
    withParameterAction(method, [&](const Apis& a) {
        if (!updateInt(profileID, source ? kSrcCamera : kTgtCamera, a.time, a.set, a.get))
            return;
        const bool fullRange = rangeClass == 1;
        updateBool(fullRange, source ? kSrcRange : kTgtRange, a.time, a.set, a.get);
        if (auto* panel = popupView_->camAdvancedPanel())
            source ? panel->setSrcRange(fullRange) : panel->setTgtRange(fullRange);
    });
}

void PopupController::writeCurve(const CurvePointList& points, std::uint32_t param)
{
    SplineCurveInfo curve;
    SplineCurveData2::Invalidate(&curve);
    // A curve holds ten points; the views never send more, and more are not stored.
    const std::size_t count = std::min<std::size_t>(points.size(), 10);
    for (std::size_t i = 0; i < count; ++i) {
        curve.x[i] = points[i].x;
        curve.y[i] = points[i].y;
    }
    const char* method = param >= kHSLCurves ? HV_METHOD("hslCurvePointsChanged:mode:") : HV_METHOD("curvePointsChanged:mode:");
    withParameterAction(method, [&](const Apis& a) {
        std::shared_ptr<FxCustomParameterValue> current;
        const bool read = a.get->getCustomParameterValue(&current, param, a.time);
        const SplineCurveInfo held = FxCurve::CurveOf(current.get());
        if (read && current != nullptr && SplineCurveData2::Equal(&curve, &held))
            return;
        a.set->setCustomParameterValue(FxCurve::initWithCurve(&curve), param, a.time);
    });
}

void PopupController::curvePointsChanged(const CurvePointList& points, int mode)
{
    if (mode >= 0 && mode < 4)
        writeCurve(points, kCurves + static_cast<std::uint32_t>(mode));
}

void PopupController::hslCurvePointsChanged(const CurvePointList& points, int mode)
{
    if (mode >= 0 && mode < 3)
        writeCurve(points, kHSLCurves + static_cast<std::uint32_t>(mode));
}

// ---- full refresh

void PopupController::updatePopupGUI()
{
    const std::shared_ptr<PROAPIAccessing> api = apiManager().lock();
    auto* action = api != nullptr ? api->apiForProtocol<FxCustomParameterActionAPI_v4>() : nullptr;
    if (action == nullptr) {
        shrLog("FxCustomParameterActionAPI_v4 not available: %s:%d\n", HV_METHOD("updatePopupGUI"), __LINE__);
        return;
    }
    const CMTime time = action->currentTime();
    action->startAction(this);
    auto* get = api->apiForProtocol<FxParameterRetrievalAPI_v6>();
    if (get == nullptr) {
        shrLog("FxParameterRetrievalAPI_v6 not available: %s:%d", HV_METHOD("updatePopupGUI"), __LINE__);
        action->endAction(this);
        return;
    }
    // Every read at the same time; a value that cannot be read is not shown.
    const auto readBool = [&](std::uint32_t id) {
        bool v = false;
        return get->getBoolValue(&v, id, time) ? std::optional<int>(v ? 1 : 0) : std::nullopt;
    };
    const auto readInt = [&](std::uint32_t id) {
        int v = 0;
        return get->getIntValue(&v, id, time) ? std::optional<int>(v) : std::nullopt;
    };
    const auto readFloat = [&](std::uint32_t id) {
        double v = 0.0;
        return get->getFloatValue(&v, id, time) ? std::optional<double>(v) : std::nullopt;
    };
    const auto readCurve = [&](std::uint32_t id) {
        std::shared_ptr<FxCustomParameterValue> v;
        if (!get->getCustomParameterValue(&v, id, time) || v == nullptr)
            return std::optional<SplineCurveInfo>();
        return std::optional<SplineCurveInfo>(FxCurve::CurveOf(v.get()));
    };
    const auto useOutputTx = readBool(kUseOutputTx);
    const auto projColorSpace = readInt(kProjColorSpace);
    const auto falseColorType = readInt(kFalseColorType);
    const auto falseColorIndex = readInt(kFalseColorIndex);
    const auto useCST = readBool(kUseCST);
    const auto srcCamera = readInt(kSrcCamera);
    const auto srcRange = readBool(kSrcRange);
    const auto tgtCamera = readInt(kTgtCamera);
    const auto tgtRange = readBool(kTgtRange);
    const auto exposure = readFloat(kExposure);
    const auto temperature = readFloat(kTemperature);
    const auto tint = readFloat(kTint);
    const auto lift = readFloat(kLift);
    const auto gamma = readFloat(kGamma);
    const auto gain = readFloat(kGain);
    const auto saturation = readFloat(kSaturation);
    const auto shadAmt = readFloat(kShadAmt);
    const auto shadHue = readFloat(kShadHue);
    const auto midAmt = readFloat(kMidAmt);
    const auto midHue = readFloat(kMidHue);
    const auto highAmt = readFloat(kHighAmt);
    const auto highHue = readFloat(kHighHue);
    const auto black = readFloat(kBlack);
    const auto mid = readFloat(kMid);
    const auto white = readFloat(kWhite);
    std::optional<SplineCurveInfo> hslCurves[3];
    for (int mode = 0; mode < 3; ++mode)
        hslCurves[mode] = readCurve(kHSLCurves + mode);
    std::optional<SplineCurveInfo> curves[4];
    for (int mode = 0; mode < 4; ++mode)
        curves[mode] = readCurve(kCurves + mode);
    action->endAction(this);

    std::array<std::optional<SplineCurveInfo>, 3> hsl{hslCurves[0], hslCurves[1], hslCurves[2]};
    std::array<std::optional<SplineCurveInfo>, 4> rgb{curves[0], curves[1], curves[2], curves[3]};
    queue([=, this] {
        if (useOutputTx) doSetUseOutputTx(*useOutputTx);
        if (projColorSpace) doSetProjColorSpaceIndex(*projColorSpace);
        if (falseColorType) doSetFalseColorType(*falseColorType);
        if (falseColorIndex) doSetFalseColorIndex(*falseColorIndex);
        if (useCST) doSetUseCST(*useCST);
        if (srcCamera) doSetSrcCamera(*srcCamera);
        if (srcRange) doSetSrcRange(*srcRange);
        if (tgtCamera) doSetTgtCamera(*tgtCamera);
        if (tgtRange) doSetTgtRange(*tgtRange);

        // The download button shows when a chosen profile (id 2 or more) has no pack file.
        bool missing = false;
        const int src = srcCamera.value_or(0);
        const int tgt = tgtCamera.value_or(0);
        if (global_ != nullptr && src >= 2 && !PluginRegFuncs::profileInFilesystem(global_, src))
            missing = true;
        if (global_ != nullptr && !missing && tgt >= 2 && !PluginRegFuncs::profileInFilesystem(global_, tgt))
            missing = true;
        updateDownloadButton(missing);

        if (exposure) doSetExposure(*exposure);
        if (temperature) doSetTemperature(*temperature);
        if (tint) doSetTint(*tint);
        if (lift && gamma && gain) doSetLGG(LGGInfo{*lift, *gamma, *gain});
        if (saturation) doSetSaturation(*saturation);
        if (highAmt && highHue && midAmt && midHue && shadAmt && shadHue)
            doSetColorBallInfo(ColorBallInfo{{*highAmt, *highHue}, {*midAmt, *midHue}, {*shadAmt, *shadHue}});
        if (black && mid && white) doSetLevels(LevelsInfo{*black, *mid, *white});
        // A curve that the host does not hold is left as shown, not shown as points at the origin.
        for (int mode = 0; mode < 3; ++mode)
            if (hsl[mode]) doSetHSLCurve(*hsl[mode], mode);
        for (int mode = 0; mode < 4; ++mode)
            if (rgb[mode]) doSetCurve(*rgb[mode], mode);
    });
}

// ---- histogram, download button, services

void PopupController::setHistogramData(HistogramBuckets buckets)
{
    if (popupView_ != nullptr)
        if (auto* panel = popupView_->levelsPanel())
            panel->setHistogramData(buckets);
}

void PopupController::updateDownloadButton(bool show)
{
    queue([this, show] {
        if (auto* panel = popupView_->camSelectorPanel())
            panel->setDownloadButtonState(show);
    });
}

void PopupController::resetScrollPos()
{
    if (scrollView_ != nullptr)
        scrollView_->verticalScrollBar()->setValue(0);
    if (backingView_ != nullptr)
        backingView_->update();
}

void PopupController::resizeUI()
{
    if (popupView_ != nullptr)
        popupView_->resizeUI();
}

int PopupController::getSrcCameraProfileID()
{
    auto* panel = popupView_->camSelectorPanel();
    return panel != nullptr ? panel->srcProfileID() : 0;
}

int PopupController::getTgtCameraProfileID()
{
    auto* panel = popupView_->camSelectorPanel();
    return panel != nullptr ? panel->tgtProfileID() : 0;
}

int PopupController::getSrcCameraRange()
{
    auto* panel = popupView_->camAdvancedPanel();
    return panel != nullptr && panel->srcRange() ? 1 : 0;
}

int PopupController::getTgtCameraRange()
{
    auto* panel = popupView_->camAdvancedPanel();
    return panel != nullptr && panel->tgtRange() ? 1 : 0;
}

// ---- undo groups

void PopupController::lockWindow()
{
    if (global_ != nullptr)
        pthread_mutex_lock(&global_->guiLock);
    else
        fallbackWindowLock_.lock();
}

void PopupController::unlockWindow()
{
    if (global_ != nullptr)
        pthread_mutex_unlock(&global_->guiLock);
    else
        fallbackWindowLock_.unlock();
}

void PopupController::closeUndoGroupOf(const std::shared_ptr<PROAPIAccessing>& owner)
{
    // The instance that opened the group ends it while it exists; a group of an instance that has
    // gone went with it.
    if (owner != nullptr)
        if (auto* action = owner->apiForProtocol<FxCustomParameterActionAPI_v4>()) {
            action->startAction(this);
            if (auto* undo = owner->apiForProtocol<FxUndoAPI>())
                undo->endUndoGroup();
            action->endAction(this);
        }
    loadingUndoGroup_ = false;
    undoGroupOwner_.reset();
}

void PopupController::startUndoGroup(const std::string& name)
{
    lockWindow();
    const std::shared_ptr<PROAPIAccessing> api = apiManager().lock();
    if (loadingUndoGroup_ && undoGroupOwner_.expired())
        closeUndoGroupOf(nullptr);  // opened on an instance that has gone: nothing to carry on
    if (loadingUndoGroup_) {
        shrLog("Warning: Double startUndoGroup:%s\n", name.c_str());
    } else if (auto* action = api != nullptr ? api->apiForProtocol<FxCustomParameterActionAPI_v4>() : nullptr) {
        action->startAction(this);
        if (auto* undo = api->apiForProtocol<FxUndoAPI>()) {
            loadingUndoGroup_ = undo->startUndoGroup(name);
            if (loadingUndoGroup_)
                undoGroupOwner_ = api;
            else
                shrLog("Could not start undo group!!!\n");
        }
        action->endAction(this);
    } else {
        shrLog("FxCustomParameterActionAPI_v4 not available: %s:%d\n", HV_METHOD("startUndoGroup:"), __LINE__);
    }
    unlockWindow();
}

void PopupController::endUndoGroup(const std::string& name)
{
    lockWindow();
    const std::shared_ptr<PROAPIAccessing> api = apiManager().lock();
    if (!loadingUndoGroup_) {
        shrLog("Warning: Call to endUndoGroup:%s without matching startUndoGroup!\n", name.c_str());
    } else if (auto* action = api != nullptr ? api->apiForProtocol<FxCustomParameterActionAPI_v4>() : nullptr) {
        action->startAction(this);
        if (auto* undo = api->apiForProtocol<FxUndoAPI>()) {
            loadingUndoGroup_ = false;
            undoGroupOwner_.reset();
            undo->endUndoGroup();
        }
        action->endAction(this);
    } else {
        shrLog("FxCustomParameterActionAPI_v4 not available: %s:%d\n", HV_METHOD("endUndoGroup:"), __LINE__);
        if (undoGroupOwner_.expired())
            closeUndoGroupOf(nullptr);  // the instance went away with its group
    }
    unlockWindow();
}
