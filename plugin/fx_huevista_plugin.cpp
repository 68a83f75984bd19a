/*
 * Creates the plug-in for an effect instance, states its fixed properties to the host and maps
 * custom parameter ids to the classes that decode their values. Creation depends on the
 * process-wide record, which is looked up before any object is made.
 */
#include "plugin/fx_huevista_plugin.h"

#include <utility>

#include "global_record/gd_huevista.h"
#include "plugin/fx_version_number.h"
#include "plugin/parameter_ids.h"
#include "state_record/value_holders/fx_curve.h"

std::shared_ptr<FxHuevistaPlugIn> FxHuevistaPlugIn::initWithAPIManager(std::shared_ptr<PROAPIAccessing> apiManager) {
    if (GDHuevista::sharedInstance() == nullptr) return nullptr;
    // The object must be owned by a shared_ptr for shared_from_this to work. The constructor takes
    // the manager as a weak_ptr, so the instance does not keep it alive.
    return std::make_shared<FxHuevistaPlugIn>(std::move(apiManager));
}

FxHuevistaPlugIn::FxHuevistaPlugIn(std::weak_ptr<PROAPIAccessing> apiManager) : _apiManager(std::move(apiManager)) {}

bool FxHuevistaPlugIn::properties(FxProperties* properties, FxError* error) {
    if (properties == nullptr) {
        FxStoreErrorFailureReason(error, kFxError_InvalidParameter, "properties pointer is nil");
        return false;
    }
    *properties = FxProperties{
        {"DesiredProcessingColorInfo", 2},   {"NeedsFullBuffer", 0},           {"MayRemapTime", 0},
        {"PixelTransformSupport", 1},        {"VariesWhenParamsAreStatic", 0}, {"ChangesOutputSize", 0},
        {"UsesNonmatchingTextureLayout", 0},
    };
    return true;
}

const FxCustomParameterClass* FxHuevistaPlugIn::classForCustomParameterID(std::uint32_t parameterID) {
    if (parameterID >= kParamYRGBCurve && parameterID <= kParamLightCurve) return &FxCurve::classInfo();
    if (parameterID == kParamLogo || (parameterID >= kParamUICameraParams && parameterID <= kParamUILevelsParams)) {
        return &FxVersionNumber::classInfo();
    }
    // Any other id has no custom value class, which the null pointer tells the caller.
    return nullptr;
}
