// A parameter change reported by the host: the new value goes to the control window, and the
// next render is asked for a histogram.

#include <memory>

#include "global_record/gd_huevista.h"
#include "global_record/popup_controller_interface.h"
#include "platform/host/fx_parameter_apis.h"
#include "plugin/fx_huevista_plugin.h"
#include "plugin/parameter_ids.h"
#include "state_record/value_holders/fx_curve.h"

namespace {

// The kind picks both the host getter and the controller setter. PushToController switches on it
// without a default, so a new kind needs its own case there.
enum class Read { Int, Bool, Float, Curve, HSLCurve };

using IntSetter = void (PopupControllerInterface::*)(int);
using FloatSetter = void (PopupControllerInterface::*)(double);

// Which value a parameter holds and which of the controller's setters shows it.
struct ChangeRoute {
    // FindRoute matches on this id, and the same id is then used to read the value from the host.
    std::uint32_t id;
    Read read;
    // Must be set in Int and Bool rows, because PushToController calls it without a null check;
    // floatSetter has the same rule in Float rows.
    IntSetter intSetter;      // Int and Bool (a bool widened to an int)
    FloatSetter floatSetter;  // Float
    // Second argument of setCurve (0 master, 1 red, 2 green, 3 blue) or of setHSLCurve (0 hue, 1
    // saturation, 2 lightness).
    int mode;                 // Curve and HSLCurve
};

// Rows are found by id, so their order is free, but a second row with the same id would never be
// reached. Ids 1, 2 and 35 to 38 have no row, so their changes send nothing to the controller;
// kParamExportLUT is handled before the lookup.
constexpr ChangeRoute kRoutes[] = {
    {kParamSourceCamera, Read::Int, &PopupControllerInterface::setSrcCamera, nullptr, 0},
    {kParamSourceRange, Read::Bool, &PopupControllerInterface::setSrcRange, nullptr, 0},
    {kParamTargetCamera, Read::Int, &PopupControllerInterface::setTgtCamera, nullptr, 0},
    {kParamTargetRange, Read::Bool, &PopupControllerInterface::setTgtRange, nullptr, 0},
    {kParamExposure, Read::Float, nullptr, &PopupControllerInterface::setExposure, 0},
    {kParamTemperature, Read::Float, nullptr, &PopupControllerInterface::setTemperature, 0},
    {kParamTint, Read::Float, nullptr, &PopupControllerInterface::setTint, 0},
    {kParamCSTOnly, Read::Bool, &PopupControllerInterface::setUseCST, nullptr, 0},
    {kParamOutputTransform, Read::Bool, &PopupControllerInterface::setUseOutputTx, nullptr, 0},
    {kParamFalseColorType, Read::Int, &PopupControllerInterface::setFalseColorType, nullptr, 0},
    {kParamFalseColorIndex, Read::Int, &PopupControllerInterface::setFalseColorIndex, nullptr, 0},
    {kParamCCShadHue, Read::Float, nullptr, &PopupControllerInterface::setCCShadHue, 0},
    {kParamCCShadAmount, Read::Float, nullptr, &PopupControllerInterface::setCCShadAmt, 0},
    {kParamCCMidsHue, Read::Float, nullptr, &PopupControllerInterface::setCCMidHue, 0},
    {kParamCCMidsAmount, Read::Float, nullptr, &PopupControllerInterface::setCCMidAmt, 0},
    {kParamCCHighsHue, Read::Float, nullptr, &PopupControllerInterface::setCCHighHue, 0},
    {kParamCCHighsAmount, Read::Float, nullptr, &PopupControllerInterface::setCCHighAmt, 0},
    {kParamLift, Read::Float, nullptr, &PopupControllerInterface::setLift, 0},
    {kParamGamma, Read::Float, nullptr, &PopupControllerInterface::setGamma, 0},
    {kParamGain, Read::Float, nullptr, &PopupControllerInterface::setGain, 0},
    {kParamSaturation, Read::Float, nullptr, &PopupControllerInterface::setSaturation, 0},
    {kParamBlackPoint, Read::Float, nullptr, &PopupControllerInterface::setBlack, 0},
    {kParamMidPoint, Read::Float, nullptr, &PopupControllerInterface::setMid, 0},
    {kParamWhitePoint, Read::Float, nullptr, &PopupControllerInterface::setWhite, 0},
    {kParamYRGBCurve, Read::Curve, nullptr, nullptr, 0},
    {kParamRedCurve, Read::Curve, nullptr, nullptr, 1},
    {kParamGreenCurve, Read::Curve, nullptr, nullptr, 2},
    {kParamBlueCurve, Read::Curve, nullptr, nullptr, 3},
    {kParamHueCurve, Read::HSLCurve, nullptr, nullptr, 0},
    {kParamSatCurve, Read::HSLCurve, nullptr, nullptr, 1},
    {kParamLightCurve, Read::HSLCurve, nullptr, nullptr, 2},
    {kParamProjectColorSpace, Read::Int, &PopupControllerInterface::setProjColorSpaceIndex, nullptr, 0},
};

const ChangeRoute* FindRoute(std::uint32_t parameterID) {
    for (const ChangeRoute& route : kRoutes) {
        if (route.id == parameterID) return &route;
    }
    // An ordinary result for a parameter the controller does not show, not an error.
    return nullptr;
}

// Reads the parameter as its route says and, when the read succeeds, sends the value to the
// controller (a value sent while there is no controller yet is lost).
void PushToController(const ChangeRoute& route, FxParameterRetrievalAPI_v6& retrieval, CMTime time,
                      PopupControllerInterface* controller) {
    switch (route.read) {
        case Read::Int: {
            int value = 0;
            if (retrieval.getIntValue(&value, route.id, time) && controller) (controller->*route.intSetter)(value);
            break;
        }
        case Read::Bool: {
            bool value = false;
            // Bool rows share the int setter type, so true arrives as 1 and false as 0.
            if (retrieval.getBoolValue(&value, route.id, time) && controller) {
                (controller->*route.intSetter)(value ? 1 : 0);
            }
            break;
        }
        case Read::Float: {
            double value = 0.0;
            if (retrieval.getFloatValue(&value, route.id, time) && controller) {
                (controller->*route.floatSetter)(value);
            }
            break;
        }
        case Read::Curve:
        case Read::HSLCurve: {
            std::shared_ptr<FxCustomParameterValue> value;
            // A failed read leaves the controller with the curve it had; only a successful read
            // that yields a null value goes on to CurveOf.
            if (!retrieval.getCustomParameterValue(&value, route.id, time) || !controller) break;
            // A missing value is shown as a curve whose twenty coordinates are 0.
            const SplineCurveInfo curve = FxCurve::CurveOf(value.get());
            // The two curve families number their modes separately, so mode alone is ambiguous: 1
            // is the red curve for setCurve but the saturation curve for setHSLCurve.
            if (route.read == Read::Curve) {
                controller->setCurve(curve, route.mode);
            } else {
                controller->setHSLCurve(curve, route.mode);
            }
            break;
        }
    }
}

}  // namespace

// Checks the global data and both host interfaces first, then either runs the LUT export or
// forwards the value and marks the histogram. It returns false, with the error stored, only when
// one of those three is missing; a value that cannot be read still gives true.
bool FxHuevistaPlugIn::parameterChanged(std::uint32_t parameterID, CMTime time, FxError* error) {
    GlobalData* global = GDHuevista::sharedInstance();
    if (global == nullptr) {
        FxStoreErrorDescription(error, kFxError_NoGlobalData, "Failed to get global data pointer!");
        return false;
    }
    // The plug-in holds the manager weakly. This local shared_ptr keeps it alive until the method
    // returns, while the raw interface pointers obtained from it are in use.
    std::shared_ptr<PROAPIAccessing> apiManager = _apiManager.lock();
    auto* retrieval = apiManager ? apiManager->apiForProtocol<FxParameterRetrievalAPI_v6>() : nullptr;
    // Covers an expired manager as well as a missing interface, so past this check apiManager is
    // known to be non-null and is used below without another test.
    if (retrieval == nullptr) {
        FxStoreErrorDescription(error, kFxError_APIUnavailable, "FxParameterRetrievalAPI_v6 not available!");
        return false;
    }
    // Only the LUT export writes, but every change requires the setting interface.
    auto* setting = apiManager->apiForProtocol<FxParameterSettingAPI_v5>();
    if (setting == nullptr) {
        FxStoreErrorDescription(error, kFxError_APIUnavailable, "FxParameterSettingAPI_v5 not available!");
        return false;
    }

    // Choosing a LUT size starts an export; it asks for no histogram.
    if (parameterID == kParamExportLUT) {
        // exportLUT reports failures only to the log, so the change counts as handled either way.
        // It also sets the popup back to 0; a call made for that value returns at once, because
        // choice 0 exports nothing.
        exportLUT(*retrieval, *setting, time);
        return true;
    }

    if (const ChangeRoute* route = FindRoute(parameterID)) {
        // The local shared_ptr keeps the controller alive during the push, which works on a raw
        // pointer; it may be null when there is no controller yet.
        const std::shared_ptr<PopupControllerInterface> controller = global->controller.load();
        PushToController(*route, *retrieval, time, controller.get());
    }
    // Reached for parameters without a route too, and also when the read failed or no controller
    // exists.
    _histogramDataDirty = true;
    return true;
}
