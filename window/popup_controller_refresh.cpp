// The full refresh: every value the window shows is read from the host at one time inside one
// parameter action, then shown on the main thread through the table of shown parameters.
#include "window/popup_controller.h"

#include "camera_profiles/plugin_reg_funcs.h"
#include "global_record/global_data.h"
#include "platform/host/fx_action_apis.h"
#include "platform/host/fx_parameter_apis.h"
#include "platform/log/shr_log.h"
#include "state_record/value_holders/fx_curve.h"
#include "window/popup_controller_parameters.h"

#include <array>

using namespace popup_parameters;

using ScalarReads = std::array<std::optional<double>, kLastScalar + 1>;  // by parameter id

// What one refresh read; a value that could not be read is empty and is not shown.
struct PopupController::HostSnapshot {
    ScalarReads scalars{};
    std::array<std::optional<SplineCurveInfo>, kHSLCurveModes> hslCurves{};
    std::array<std::optional<SplineCurveInfo>, kCurveModes> curves{};
};

namespace {

std::optional<double> readScalar(FxParameterRetrievalAPI_v6* get, const ShownParameter& entry, CMTime time) {
    switch (entry.kind) {
        case ValueKind::Bool: {
            bool v = false;
            return get->getBoolValue(&v, entry.param, time) ? std::optional<double>(v ? 1 : 0) : std::nullopt;
        }
        case ValueKind::Int: {
            int v = 0;
            return get->getIntValue(&v, entry.param, time) ? std::optional<double>(v) : std::nullopt;
        }
        case ValueKind::Float: {
            double v = 0.0;
            return get->getFloatValue(&v, entry.param, time) ? std::optional<double>(v) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<SplineCurveInfo> readCurve(FxParameterRetrievalAPI_v6* get, std::uint32_t param, CMTime time) {
    std::shared_ptr<FxCustomParameterValue> v;
    if (!get->getCustomParameterValue(&v, param, time) || v == nullptr) return std::nullopt;
    return FxCurve::CurveOf(v.get());
}

// The values of `params` when every one of them could be read.
template <std::size_t N>
std::optional<std::array<double, N>> allRead(const ScalarReads& reads, const std::uint32_t (&params)[N]) {
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        if (!reads[params[i]]) return std::nullopt;
        values[i] = *reads[params[i]];
    }
    return values;
}

}  // namespace

void PopupController::updatePopupGUI() {
    std::optional<HostSnapshot> snapshot = readHostSnapshot();
    if (snapshot) queue([this, shown = *snapshot] { showHostSnapshot(shown); });
}

std::optional<PopupController::HostSnapshot> PopupController::readHostSnapshot() {
    const char* method = "-[PopupController updatePopupGUI]";
    const std::shared_ptr<PROAPIAccessing> api = apiManager().lock();
    auto* action = api != nullptr ? api->apiForProtocol<FxCustomParameterActionAPI_v4>() : nullptr;
    if (action == nullptr) {
        shrLog("FxCustomParameterActionAPI_v4 not available: %s:%d\n", method, __LINE__);
        return std::nullopt;
    }
    const CMTime time = action->currentTime();
    action->startAction(this);
    auto* get = api->apiForProtocol<FxParameterRetrievalAPI_v6>();
    if (get == nullptr) {
        shrLog("FxParameterRetrievalAPI_v6 not available: %s:%d", method, __LINE__);
        action->endAction(this);
        return std::nullopt;
    }
    HostSnapshot snapshot;
    for (const ShownParameter& entry : shownParameters()) snapshot.scalars[entry.param] = readScalar(get, entry, time);
    for (int mode = 0; mode < kHSLCurveModes; ++mode)
        snapshot.hslCurves[mode] = readCurve(get, kHSLCurves + mode, time);
    for (int mode = 0; mode < kCurveModes; ++mode) snapshot.curves[mode] = readCurve(get, kCurves + mode, time);
    action->endAction(this);
    return snapshot;
}

void PopupController::showHostSnapshot(const HostSnapshot& snapshot) {
    for (const ShownParameter& entry : shownParameters())
        if (entry.refresh == Refresh::Alone && snapshot.scalars[entry.param])
            showParameter(entry.param, *snapshot.scalars[entry.param]);
    updateDownloadButton(profilePackMissing(snapshot));
    showHostStructures(snapshot);
    // A curve that the host does not hold is left as shown, not shown as points at the origin.
    for (int mode = 0; mode < kHSLCurveModes; ++mode)
        if (snapshot.hslCurves[mode]) doSetHSLCurve(*snapshot.hslCurves[mode], mode);
    for (int mode = 0; mode < kCurveModes; ++mode)
        if (snapshot.curves[mode]) doSetCurve(*snapshot.curves[mode], mode);
}

// The structures a panel shows whole, each once all of its parts were read.
void PopupController::showHostStructures(const HostSnapshot& snapshot) {
    if (const auto lgg = allRead(snapshot.scalars, {kLift, kGamma, kGain}))
        doSetLGG(LGGInfo{(*lgg)[0], (*lgg)[1], (*lgg)[2]});
    if (const auto b = allRead(snapshot.scalars, {kHighAmt, kHighHue, kMidAmt, kMidHue, kShadAmt, kShadHue}))
        doSetColorBallInfo(ColorBallInfo{{(*b)[0], (*b)[1]}, {(*b)[2], (*b)[3]}, {(*b)[4], (*b)[5]}});
    if (const auto levels = allRead(snapshot.scalars, {kBlack, kMid, kWhite}))
        doSetLevels(LevelsInfo{(*levels)[0], (*levels)[1], (*levels)[2]});
}

// The download button shows when a chosen profile (id 2 or more) has no pack file.
bool PopupController::profilePackMissing(const HostSnapshot& snapshot) const {
    if (global_ == nullptr) return false;
    for (const std::uint32_t param : {kSrcCamera, kTgtCamera}) {
        const int id = static_cast<int>(snapshot.scalars[param].value_or(0));
        if (id >= 2 && !PluginRegFuncs::profileInFilesystem(global_, id)) return true;
    }
    return false;
}
