// Host to window: every value pushed by the host is queued to the main thread and put on its panel
// through one table of shown parameters, shared with the full refresh.
#include "window/popup_controller.h"

#include "state_record/value_holders/tolerance.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector_panel.h"
#include "window/camera_settings_panel.h"
#include "window/color_correction_panel.h"
#include "window/curve_panel.h"
#include "window/hdr_panel.h"
#include "window/hsl_curve_panel.h"
#include "window/levels_panel.h"
#include "window/popup_controller_parameters.h"
#include "window/popup_view.h"

#include <array>
#include <cstdlib>

using namespace popup_parameters;

namespace {

using value_holders::WithinTolerance;

// The getter and setter come in as member pointers, so one template serves every single float
// field. A value within tolerance of the shown one never reaches the setter, which keeps an echo
// of the window's own edit from setting the control again.
template <class Panel, class Get, class Set>
void showFloat(Panel* panel, double value, Get get, Set set) {
    if (panel != nullptr && !WithinTolerance((panel->*get)(), value)) (panel->*set)(value);
}

// For integers and switches: compared exactly, since a tolerance has no meaning for an id or a
// flag.
template <class Panel, class Value, class Get, class Set>
void showExact(Panel* panel, Value value, Get get, Set set) {
    if (panel != nullptr && (panel->*get)() != value) (panel->*set)(value);
}

// One field of a structure the panel shows: replaced (the others kept) when it differs.
template <class Panel, class Info, class Get, class Set>
void showField(Panel* panel, double value, Get get, Set set, double Info::*field) {
    if (panel == nullptr) return;
    // The setter takes the whole structure, so the current one is copied, one member is changed
    // and all of it is handed back. A pushed lift therefore travels with the gamma and gain that
    // the panel shows at that moment.
    Info info = (panel->*get)();
    if (WithinTolerance(info.*field, value)) return;
    info.*field = value;
    (panel->*set)(info);
}

// The same read, change and write back as showField, for members that are arrays of two: `pair`
// picks the s, m or h member and `index` the element, 0 for the amount and 1 for the hue, as the
// table rows pass them.
void showBallField(ColorCorrectionPanel* panel, double value, double (ColorBallInfo::*pair)[2], int index) {
    if (panel == nullptr) return;
    ColorBallInfo info = panel->ballInfo();
    // The parentheses are needed: [] binds tighter than .*, so without them the index would apply
    // to the member pointer itself.
    if (WithinTolerance((info.*pair)[index], value)) return;
    (info.*pair)[index] = value;
    panel->setBallInfo(info);
}

// The points of a curve that the panels show: RGB curves take a slot whose x and y are both at
// least 0, HSL curves (whose y may be negative) one whose x is; NaN fails both tests.
CurvePointList pointsOf(const SplineCurveInfo& curve, bool hsl) {
    CurvePointList points;
    points.reserve(10);
    // All ten slots are tested, so a skipped slot does not end the list, and the points keep their
    // slot order. A slot (0.5, -0.1) is dropped for an RGB curve but kept for an HSL curve; a slot
    // with x = -1 is dropped for both.
    for (int i = 0; i < 10; ++i)
        if (curve.x[i] >= 0.0 && (hsl || curve.y[i] >= 0.0)) points.push_back(CGPoint{curve.x[i], curve.y[i]});
    return points;
}

// Points are compared position by position, so the same points in another order count as a
// different curve.
bool samePoints(const CurvePointList& shown, const CurvePointList& pushed) {
    // The sizes must match first, because the loop indexes both lists by the length of `shown`.
    if (shown.size() != pushed.size()) return false;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!WithinTolerance(shown[i].x, pushed[i].x) || !WithinTolerance(shown[i].y, pushed[i].y)) return false;
    return true;
}

template <class Panel>
void showCurve(Panel* panel, const SplineCurveInfo& curve, int mode, bool hsl) {
    // `mode` comes from the caller and indexes handles() below, so a value outside the panel's
    // lists is ignored here. With four lists, modes 0 to 3 pass and 4 is dropped.
    if (panel == nullptr || mode < 0 || mode >= static_cast<int>(panel->handles().size())) return;
    const CurvePointList pushed = pointsOf(curve, hsl);
    // The comparison uses the filtered points, so a change in a slot that is not shown does not
    // touch the panel. A curve with no usable slot clears the handles if some are shown.
    if (!samePoints(panel->handles()[mode], pushed)) panel->setHandles(pushed, mode);
}

using Settings = CameraSettingsPanel;
using Advanced = CameraAdvancedPanel;
using Selector = CameraSelectorPanel;
using Color = ColorCorrectionPanel;

// Every value travels through the table as a double. An int survives that trip exactly; a
// fractional value would be cut toward zero, 2.9 to 2.
int asInt(double value) { return static_cast<int>(value); }
// Any value other than 0 counts as on, so the int flags of the host setters need not be exactly 1.
bool asBool(double value) { return value != 0.0; }

void showProjectColorSpace(PopupView& view, double value) {
    // One parameter feeds two panels. The HDR panel is set only when its index differs, while the
    // settings panel is given the index each time, even when the HDR panel is missing or already
    // shows it.
    showExact(view.hdrPanel(), asInt(value), &HDRPanel::projectColorSpaceIdx, &HDRPanel::setProjectColorSpaceIdx);
    if (auto* settings = view.camSettingsPanel()) settings->setOutputTxIdx(asInt(value));
}

// Short names that keep the table rows narrow. A marks a value shown by itself.
constexpr auto A = Refresh::Alone;
// S marks a value that is one member of a structure: LGGInfo, ColorBallInfo or LevelsInfo. Such
// rows go through showField or showBallField, so that the other members are kept.
constexpr auto S = Refresh::InStructure;

// clang-format off
const ShownParameter kShown[] = {
    {kUseOutputTx, ValueKind::Bool, A, [](PopupView& v, double x) { showExact(v.camSettingsPanel(), asBool(x), &Settings::outputTx, &Settings::setOutputTx); }},
    {kProjColorSpace, ValueKind::Int, A, showProjectColorSpace},
    {kFalseColorType, ValueKind::Int, A, [](PopupView& v, double x) { showExact(v.camSettingsPanel(), asInt(x), &Settings::falseColorType, &Settings::setFalseColorType); }},
    {kFalseColorIndex, ValueKind::Int, A, [](PopupView& v, double x) { showExact(v.camSettingsPanel(), asInt(x), &Settings::falseColorIndex, &Settings::setFalseColorIndex); }},
    {kUseCST, ValueKind::Bool, A, [](PopupView& v, double x) { showExact(v.camAdvancedPanel(), asBool(x), &Advanced::usingCST, &Advanced::setUsingCST); }},
    {kSrcCamera, ValueKind::Int, A, [](PopupView& v, double x) { showExact(v.camSelectorPanel(), asInt(x), &Selector::srcProfileID, &Selector::setSrcProfileID); }},
    {kSrcRange, ValueKind::Bool, A, [](PopupView& v, double x) { showExact(v.camAdvancedPanel(), asBool(x), &Advanced::srcRange, &Advanced::setSrcRange); }},
    {kTgtCamera, ValueKind::Int, A, [](PopupView& v, double x) { showExact(v.camSelectorPanel(), asInt(x), &Selector::tgtProfileID, &Selector::setTgtProfileID); }},
    {kTgtRange, ValueKind::Bool, A, [](PopupView& v, double x) { showExact(v.camAdvancedPanel(), asBool(x), &Advanced::tgtRange, &Advanced::setTgtRange); }},
    {kExposure, ValueKind::Float, A, [](PopupView& v, double x) { showFloat(v.camSettingsPanel(), x, &Settings::exposure, &Settings::setExposure); }},
    {kTemperature, ValueKind::Float, A, [](PopupView& v, double x) { showFloat(v.camSettingsPanel(), x, &Settings::temperature, &Settings::setTemperature); }},
    {kTint, ValueKind::Float, A, [](PopupView& v, double x) { showFloat(v.camSettingsPanel(), x, &Settings::tint, &Settings::setTint); }},
    {kLift, ValueKind::Float, S, [](PopupView& v, double x) { showField(v.colorPanel(), x, &Color::lggInfo, &Color::setLggInfo, &LGGInfo::lift); }},
    {kGamma, ValueKind::Float, S, [](PopupView& v, double x) { showField(v.colorPanel(), x, &Color::lggInfo, &Color::setLggInfo, &LGGInfo::gamma); }},
    {kGain, ValueKind::Float, S, [](PopupView& v, double x) { showField(v.colorPanel(), x, &Color::lggInfo, &Color::setLggInfo, &LGGInfo::gain); }},
    {kSaturation, ValueKind::Float, A, [](PopupView& v, double x) { showFloat(v.colorPanel(), x, &Color::saturation, &Color::setSaturation); }},
    {kShadAmt, ValueKind::Float, S, [](PopupView& v, double x) { showBallField(v.colorPanel(), x, &ColorBallInfo::s, 0); }},
    {kShadHue, ValueKind::Float, S, [](PopupView& v, double x) { showBallField(v.colorPanel(), x, &ColorBallInfo::s, 1); }},
    {kMidAmt, ValueKind::Float, S, [](PopupView& v, double x) { showBallField(v.colorPanel(), x, &ColorBallInfo::m, 0); }},
    {kMidHue, ValueKind::Float, S, [](PopupView& v, double x) { showBallField(v.colorPanel(), x, &ColorBallInfo::m, 1); }},
    {kHighAmt, ValueKind::Float, S, [](PopupView& v, double x) { showBallField(v.colorPanel(), x, &ColorBallInfo::h, 0); }},
    {kHighHue, ValueKind::Float, S, [](PopupView& v, double x) { showBallField(v.colorPanel(), x, &ColorBallInfo::h, 1); }},
    {kBlack, ValueKind::Float, S, [](PopupView& v, double x) { showField(v.levelsPanel(), x, &LevelsPanel::getLevels, &LevelsPanel::setLevels, &LevelsInfo::b); }},
    {kMid, ValueKind::Float, S, [](PopupView& v, double x) { showField(v.levelsPanel(), x, &LevelsPanel::getLevels, &LevelsPanel::setLevels, &LevelsInfo::m); }},
    {kWhite, ValueKind::Float, S, [](PopupView& v, double x) { showField(v.levelsPanel(), x, &LevelsPanel::getLevels, &LevelsPanel::setLevels, &LevelsInfo::w); }},
};
// clang-format on

// Each parameter id to its entry, built once from the table.
const std::array<const ShownParameter*, kLastScalar + 1>& entriesById() {
    // A function-local static is initialised once, on the first call, even if several threads
    // arrive together. Later calls only read it.
    static const auto byId = [] {
        // The braces set every pointer to null, so an id without a row stays recognisable as
        // missing.
        std::array<const ShownParameter*, kLastScalar + 1> ids{};
        // The id is used as an index with no check, so a new row needs an id of at most
        // kLastScalar. If two rows had the same id, the later one would win.
        for (const ShownParameter& entry : kShown) ids[entry.param] = &entry;
        return ids;
    }();
    // The stored pointers stay valid for the whole run because kShown has static storage.
    return byId;
}

}  // namespace

namespace popup_parameters {

std::span<const ShownParameter> shownParameters() { return kShown; }

const ShownParameter& shownParameter(std::uint32_t param) {
    // The range is tested before the array is read. An id above kLastScalar and an id without a
    // row both end up as null.
    const ShownParameter* entry = param <= kLastScalar ? entriesById()[param] : nullptr;
    // Stopping here is deliberate: the function returns a reference, so it has no way to report a
    // missing row. An id passed to showParameter or queueShowParameter therefore needs a row in
    // kShown.
    if (entry == nullptr) std::abort();  // only the ids of the table reach here
    return *entry;
}

}  // namespace popup_parameters

// ---- the shared paths

void PopupController::showParameter(std::uint32_t param, double value) {
    // Needs popupView_ to be set, that is, the nib to be loaded. A missing panel is handled
    // further down, by the show functions of the rows.
    shownParameter(param).show(*popupView_, value);
}

void PopupController::queueShowParameter(std::uint32_t param, double value) {
    // Only the id and the value are captured, by value. The panel is looked up and compared when
    // the work runs, so the test is made against what is shown then, not at the time of the push.
    queue([this, param, value] { showParameter(param, value); });
}

// ---- host to window

void PopupController::setSrcCamera(int id) { queueShowParameter(kSrcCamera, id); }
// The int flag widens to double here and becomes a bool again in asBool, so 0 is off and 1 is on.
void PopupController::setSrcRange(int on) { queueShowParameter(kSrcRange, on); }
void PopupController::setTgtCamera(int id) { queueShowParameter(kTgtCamera, id); }
void PopupController::setTgtRange(int on) { queueShowParameter(kTgtRange, on); }
void PopupController::setExposure(double v) { queueShowParameter(kExposure, v); }
void PopupController::setTemperature(double v) { queueShowParameter(kTemperature, v); }
void PopupController::setTint(double v) { queueShowParameter(kTint, v); }
void PopupController::setUseCST(int on) { queueShowParameter(kUseCST, on); }
void PopupController::setUseOutputTx(int on) { queueShowParameter(kUseOutputTx, on); }
void PopupController::setFalseColorType(int t) { queueShowParameter(kFalseColorType, t); }
void PopupController::setFalseColorIndex(int i) { queueShowParameter(kFalseColorIndex, i); }
// Hue and amount arrive as separate pushes but share one array in ColorBallInfo. Each work item
// reads the structure afresh when it runs, so the second does not undo the first.
void PopupController::setCCShadHue(double v) { queueShowParameter(kShadHue, v); }
void PopupController::setCCShadAmt(double v) { queueShowParameter(kShadAmt, v); }
void PopupController::setCCMidHue(double v) { queueShowParameter(kMidHue, v); }
void PopupController::setCCMidAmt(double v) { queueShowParameter(kMidAmt, v); }
void PopupController::setCCHighHue(double v) { queueShowParameter(kHighHue, v); }
void PopupController::setCCHighAmt(double v) { queueShowParameter(kHighAmt, v); }
void PopupController::setLift(double v) { queueShowParameter(kLift, v); }
void PopupController::setGamma(double v) { queueShowParameter(kGamma, v); }
void PopupController::setGain(double v) { queueShowParameter(kGain, v); }
void PopupController::setSaturation(double v) { queueShowParameter(kSaturation, v); }
void PopupController::setBlack(double v) { queueShowParameter(kBlack, v); }
void PopupController::setMid(double v) { queueShowParameter(kMid, v); }
void PopupController::setWhite(double v) { queueShowParameter(kWhite, v); }
// This single push reaches both the HDR panel and the camera settings panel through
// showProjectColorSpace.
void PopupController::setProjColorSpaceIndex(int i) { queueShowParameter(kProjColorSpace, i); }
void PopupController::setLGG(LGGInfo v) {
    // Whole structures have no row in the table, so they queue their display operation directly,
    // with a copy of the structure in the closure.
    queue([this, v] { doSetLGG(v); });
}
void PopupController::setColorBallInfo(ColorBallInfo v) {
    queue([this, v] { doSetColorBallInfo(v); });
}
void PopupController::setLevels(LevelsInfo v) {
    queue([this, v] { doSetLevels(v); });
}
void PopupController::setCurve(SplineCurveInfo c, int mode) {
    // The curve is copied into the closure, so the caller's own may change or go away before the
    // work runs. `mode` is passed on as it is and checked in showCurve.
    queue([this, c, mode] { doSetCurve(c, mode); });
}
void PopupController::setHSLCurve(SplineCurveInfo c, int mode) {
    queue([this, c, mode] { doSetHSLCurve(c, mode); });
}

// ---- display operations

void PopupController::doSetSrcCamera(int id) { showParameter(kSrcCamera, id); }
// These operations take the same path as the setters above but without the queue: the panel has
// changed by the time they return, so they belong on the main thread.
void PopupController::doSetSrcRange(int on) { showParameter(kSrcRange, on); }
void PopupController::doSetTgtCamera(int id) { showParameter(kTgtCamera, id); }
void PopupController::doSetTgtRange(int on) { showParameter(kTgtRange, on); }
void PopupController::doSetExposure(double v) { showParameter(kExposure, v); }
void PopupController::doSetTemperature(double v) { showParameter(kTemperature, v); }
void PopupController::doSetTint(double v) { showParameter(kTint, v); }
void PopupController::doSetUseCST(int on) { showParameter(kUseCST, on); }
void PopupController::doSetUseOutputTx(int on) { showParameter(kUseOutputTx, on); }
void PopupController::doSetFalseColorType(int t) { showParameter(kFalseColorType, t); }
void PopupController::doSetFalseColorIndex(int i) { showParameter(kFalseColorIndex, i); }
void PopupController::doSetCCShadHue(double v) { showParameter(kShadHue, v); }
void PopupController::doSetCCShadAmt(double v) { showParameter(kShadAmt, v); }
void PopupController::doSetCCMidHue(double v) { showParameter(kMidHue, v); }
void PopupController::doSetCCMidAmt(double v) { showParameter(kMidAmt, v); }
void PopupController::doSetCCHighHue(double v) { showParameter(kHighHue, v); }
void PopupController::doSetCCHighAmt(double v) { showParameter(kHighAmt, v); }
void PopupController::doSetLift(double v) { showParameter(kLift, v); }
void PopupController::doSetGamma(double v) { showParameter(kGamma, v); }
void PopupController::doSetGain(double v) { showParameter(kGain, v); }
void PopupController::doSetSaturation(double v) { showParameter(kSaturation, v); }
void PopupController::doSetBlack(double v) { showParameter(kBlack, v); }
void PopupController::doSetMid(double v) { showParameter(kMid, v); }
void PopupController::doSetWhite(double v) { showParameter(kWhite, v); }
void PopupController::doSetProjColorSpaceIndex(int i) { showParameter(kProjColorSpace, i); }

void PopupController::doSetLGG(LGGInfo v) {
    // Unlike a single lift, gamma or gain, the whole structure is set without comparing it first.
    // All three values change in one step, with no mix of old and new shown in between.
    if (auto* panel = popupView_->colorPanel()) panel->setLggInfo(v);
}

void PopupController::doSetColorBallInfo(ColorBallInfo v) {
    // Replaces the amounts and hues of all three pairs at once, also without a comparison.
    if (auto* panel = popupView_->colorPanel()) panel->setBallInfo(v);
}

void PopupController::doSetLevels(LevelsInfo v) {
    if (auto* panel = popupView_->levelsPanel()) panel->setLevels(v);
}

void PopupController::doSetCurve(SplineCurveInfo curve, int mode) {
    // false selects the RGB rule of pointsOf: a slot needs both x and y to be at least 0.
    showCurve(popupView_->curvePanel(), curve, mode, false);
}

void PopupController::doSetHSLCurve(SplineCurveInfo curve, int mode) {
    // true lets negative y through, so points of an HSL curve that lie below zero keep their
    // handles.
    showCurve(popupView_->hslPanel(), curve, mode, true);
}
