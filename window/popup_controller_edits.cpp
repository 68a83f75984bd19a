// Window to host: every edit in the window is written inside one custom parameter action of the
// attached instance, and only where it differs from the host's value.
#include "window/popup_controller.h"

#include "global_record/camera_records.h"
#include "global_record/global_data.h"
#include "platform/host/fx_action_apis.h"
#include "platform/host/fx_parameter_apis.h"
#include "platform/log/shr_log.h"
#include "state_record/value_holders/fx_curve.h"
#include "state_record/value_holders/spline_curve_data2.h"
#include "state_record/value_holders/tolerance.h"
#include "window/camera_advanced_panel.h"
#include "window/popup_controller_parameters.h"
#include "window/popup_view.h"

#include <cstring>

using namespace popup_parameters;
using value_holders::WithinTolerance;

// Carries edits made in the window's panels to the host. Each change handler ends up in
// withParameterAction, which takes a strong reference to the attached instance, opens an action,
// reads the current time inside it, fetches the setting and retrieval interfaces, and runs the
// caller's writes before ending the action. The writes go through updateFloat, updateInt and
// updateBool, or through the curve comparison in writeCurve, so a value the host already holds is
// not set again. Single values pass through writeParameter, while structures and profiles group
// their parts in one action.
template <class Writes>
void PopupController::withParameterAction(const char* method, Writes&& writes) {
    // The strong reference lives until return, so the instance cannot be destroyed between
    // startAction and endAction.
    const std::shared_ptr<PROAPIAccessing> api = apiManager().lock();
    Apis apis;
    apis.action = api != nullptr ? api->apiForProtocol<FxCustomParameterActionAPI_v4>() : nullptr;
    // Covers both an instance that has gone and a host without the interface. No action is open
    // yet, so this is the one early return without endAction.
    if (apis.action == nullptr) {
        shrLog("FxCustomParameterActionAPI_v4 not available: %s:%d\n", method, __LINE__);
        return;
    }
    apis.action->startAction(this);
    apis.time = apis.action->currentTime();
    apis.set = api->apiForProtocol<FxParameterSettingAPI_v5>();
    // From here on an action is open, so each early return has to end it first.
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
    // Runs synchronously, which is why callers can capture their locals by reference. A return
    // inside the callback leaves only the callback, and endAction below still runs.
    writes(apis);
    apis.action->endAction(this);
}

// ---- update operations

// A read that fails counts as a difference, so the edit is written.
void PopupController::updateFloat(double value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                                  FxParameterRetrievalAPI_v6* getApi) {
    double current = 0.0;
    const bool read = getApi->getFloatValue(&current, param, time);
    if (!read || !WithinTolerance(value, current)) setApi->setFloatValue(value, param, time);
}

// Returns true when a value was sent to the host and false when the host already held it.
// profileChanged uses the result to decide whether the range has to follow.
bool PopupController::updateInt(int value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                                FxParameterRetrievalAPI_v6* getApi) {
    int current = 0;
    const bool read = getApi->getIntValue(&current, param, time);
    // Integers are compared exactly, without the tolerance used for floats. A failed read falls
    // through to the write, because current would then still be its initial 0 and prove nothing.
    if (read && current == value) return false;
    setApi->setIntValue(value, param, time);
    return true;
}

void PopupController::updateBool(bool value, std::uint32_t param, CMTime time, FxParameterSettingAPI_v5* setApi,
                                 FxParameterRetrievalAPI_v6* getApi) {
    bool current = false;
    const bool read = getApi->getBoolValue(&current, param, time);
    if (!read || current != value) setApi->setBoolValue(value, param, time);
}

// ---- one value, one action

void PopupController::writeParameter(const char* method, std::uint32_t param, double value) {
    withParameterAction(method, [&](const Apis& a) {
        // The kind in the parameter table selects the host call, so an id passed here needs an
        // entry with the right kind. Values arrive as doubles whatever their kind: an index of 3
        // comes in as 3.0 and is cast back to 3, and a switch turned on comes in as 1.0 and
        // becomes true.
        switch (shownParameter(param).kind) {
            case ValueKind::Bool: updateBool(value != 0.0, param, a.time, a.set, a.get); break;
            case ValueKind::Int: updateInt(static_cast<int>(value), param, a.time, a.set, a.get); break;
            case ValueKind::Float: updateFloat(value, param, a.time, a.set, a.get); break;
        }
    });
}

// In these handlers the method string serves only the log lines; the parameter id decides what is
// written.
void PopupController::exposureChanged(double v) { writeParameter("-[PopupController exposureChanged:]", kExposure, v); }
void PopupController::temperatureChanged(double v) {
    writeParameter("-[PopupController temperatureChanged:]", kTemperature, v);
}
void PopupController::tintChanged(double v) { writeParameter("-[PopupController tintChanged:]", kTint, v); }
void PopupController::colorSaturationChanged(double v) {
    writeParameter("-[PopupController colorSaturationChanged:]", kSaturation, v);
}
// The bool widens to 1.0 or 0.0 on the way into writeParameter, which turns it back with a test
// against zero.
void PopupController::outputTxChanged(bool on) {
    writeParameter("-[PopupController outputTxChanged:]", kUseOutputTx, on);
}
void PopupController::falseColorTypeChanged(int t) {
    writeParameter("-[PopupController falseColorTypeChanged:]", kFalseColorType, t);
}
void PopupController::falseColorIndexChanged(int i) {
    writeParameter("-[PopupController falseColorIndexChanged:]", kFalseColorIndex, i);
}
void PopupController::projectColorSpaceChanged(int v) {
    writeParameter("-[PopupController projectColorSpaceChanged:]", kProjColorSpace, v);
}
void PopupController::srcRangeChanged(bool on) { writeParameter("-[PopupController srcRangeChanged:]", kSrcRange, on); }
void PopupController::tgtRangeChanged(bool on) { writeParameter("-[PopupController tgtRangeChanged:]", kTgtRange, on); }
void PopupController::cstChanged(bool on) { writeParameter("-[PopupController cstChanged:]", kUseCST, on); }

// ---- structures: every part in one action

void PopupController::ballsChanged(ColorBallInfo* info) {
    // Checked before the action is opened, so a null pointer leaves the host untouched.
    if (info == nullptr) return;
    // Copied before any host call, so all six writes come from the same set of values even if the
    // caller's structure changes during the action.
    const ColorBallInfo v = *info;
    withParameterAction("-[PopupController ballsChanged:]", [&](const Apis& a) {
        // In each pair element 0 is the amount and element 1 the hue. The parameter ids run the
        // other way, with hue 15 before amount 16 for the shadows, so the pairs cannot be filled
        // by counting ids upwards.
        updateFloat(v.s[0], kShadAmt, a.time, a.set, a.get);
        updateFloat(v.s[1], kShadHue, a.time, a.set, a.get);
        updateFloat(v.m[0], kMidAmt, a.time, a.set, a.get);
        updateFloat(v.m[1], kMidHue, a.time, a.set, a.get);
        updateFloat(v.h[0], kHighAmt, a.time, a.set, a.get);
        updateFloat(v.h[1], kHighHue, a.time, a.set, a.get);
    });
}

// All three parts are compared, but only those that differ are written; moving gamma alone sends
// one value. A null pointer is ignored.
void PopupController::lggChanged(LGGInfo* info) {
    if (info == nullptr) return;
    const LGGInfo v = *info;
    withParameterAction("-[PopupController lggChanged:]", [&](const Apis& a) {
        updateFloat(v.lift, kLift, a.time, a.set, a.get);
        updateFloat(v.gamma, kGamma, a.time, a.set, a.get);
        updateFloat(v.gain, kGain, a.time, a.set, a.get);
    });
}

// Used when no single handle is named: black, mid and white are all compared within one action.
void PopupController::LevelsChanged(LevelsInfo levels) {
    withParameterAction("-[PopupController LevelsChanged:]", [&](const Apis& a) {
        updateFloat(levels.b, kBlack, a.time, a.set, a.get);
        updateFloat(levels.m, kMid, a.time, a.set, a.get);
        updateFloat(levels.w, kWhite, a.time, a.set, a.get);
    });
}

// Writes only the level named by pos, so differences in the other two are not sent to the host.
void PopupController::LevelsChanged(LevelsInfo levels, int pos) {
    withParameterAction("-[PopupController LevelsChanged:pos:]", [&](const Apis& a) {
        // Positions run opposite to the parameter ids: 0 is white (27), 1 is mid (26) and 2 is
        // black (25). Another position writes nothing, though the action is still opened and
        // ended.
        if (pos == 0)
            updateFloat(levels.w, kWhite, a.time, a.set, a.get);
        else if (pos == 1)
            updateFloat(levels.m, kMid, a.time, a.set, a.get);
        else if (pos == 2)
            updateFloat(levels.b, kBlack, a.time, a.set, a.get);
    });
}

// ---- camera profiles

void PopupController::srcProfileChanged(int profileID) { profileChanged(profileID, true); }

void PopupController::tgtProfileChanged(int profileID) { profileChanged(profileID, false); }

// The range class of a profile's record: "Full" 1, "Limited" 0, anything else (or no record,
// which is looked up without being added) 2.
int PopupController::profileRangeClass(int profileID) const {
    if (global_ == nullptr || global_->cameraMap == nullptr) return 2;
    const auto found = global_->cameraMap->find(static_cast<std::uint32_t>(profileID));
    if (found == global_->cameraMap->end() || found->second == nullptr) return 2;
    // The cast is unchecked and relies on the entries of cameraMap being CameraProfileInfo
    // records.
    const auto* info = static_cast<const CameraProfileInfo*>(found->second);
    // The match is exact and case-sensitive, so "full" would give 2, not 1.
    if (std::strcmp(info->range, "Full") == 0) return 1;
    if (std::strcmp(info->range, "Limited") == 0) return 0;
    return 2;
}

// Stores a newly chosen profile and then makes the matching range switch follow it. Only class 1
// turns the switch on; class 0 ("Limited") and class 2 (unknown) both turn it off.
void PopupController::profileChanged(int profileID, bool source) {
    const bool fullRange = profileRangeClass(profileID) == 1;
    const char* method = source ? "-[PopupController srcProfileChanged:]" : "-[PopupController tgtProfileChanged:]";
    withParameterAction(method, [&](const Apis& a) {
        // Choosing the profile the host already holds stops here, so a range set by hand for that
        // profile is kept.
        if (!updateInt(profileID, source ? kSrcCamera : kTgtCamera, a.time, a.set, a.get)) return;
        updateBool(fullRange, source ? kSrcRange : kTgtRange, a.time, a.set, a.get);
        // The range changed as a consequence of the profile, not through its own control, so the
        // panel is told directly, even when updateBool found nothing to write.
        if (auto* panel = popupView_->camAdvancedPanel())
            source ? panel->setSrcRange(fullRange) : panel->setTgtRange(fullRange);
    });
}

// ---- curves

void PopupController::writeCurve(const CurvePointList& points, std::uint32_t param) {
    SplineCurveInfo curve;
    // Must come before the copy: with four points, slots 4 to 9 keep the state set here.
    SplineCurveData2::Invalidate(&curve);
    // A curve holds ten points; the views never send more, and more are not stored.
    const std::size_t count = std::min<std::size_t>(points.size(), 10);
    // With twelve points only indices 0 to 9 are copied. An empty list copies nothing, and the
    // invalidated curve is still compared and possibly written.
    for (std::size_t i = 0; i < count; ++i) {
        curve.x[i] = points[i].x;
        curve.y[i] = points[i].y;
    }
    // Picks the name for the log: ids 28 to 31 are the plain curves, 32 to 34 the HSL curves.
    const char* method = param >= kHSLCurves ? "-[PopupController hslCurvePointsChanged:mode:]"
                                             : "-[PopupController curvePointsChanged:mode:]";
    withParameterAction(method, [&](const Apis& a) {
        std::shared_ptr<FxCustomParameterValue> current;
        const bool read = a.get->getCustomParameterValue(&current, param, a.time);
        const SplineCurveInfo held = FxCurve::CurveOf(current.get());
        // The write is skipped only when the read succeeded, returned an object and the curves are
        // equal. Otherwise the whole curve is replaced by a new value object, not edited point by
        // point.
        if (read && current != nullptr && SplineCurveData2::Equal(&curve, &held)) return;
        a.set->setCustomParameterValue(FxCurve::initWithCurve(&curve), param, a.time);
    });
}

void PopupController::curvePointsChanged(const CurvePointList& points, int mode) {
    // Modes 0 to 3 map to ids 28 to 31. The bound matters because mode 4 would give 32, the first
    // HSL curve.
    if (mode >= 0 && mode < kCurveModes) writeCurve(points, kCurves + static_cast<std::uint32_t>(mode));
}

void PopupController::hslCurvePointsChanged(const CurvePointList& points, int mode) {
    // Modes 0 to 2 map to ids 32 to 34; other modes are ignored.
    if (mode >= 0 && mode < kHSLCurveModes) writeCurve(points, kHSLCurves + static_cast<std::uint32_t>(mode));
}
