// The plug-in state: every parameter at a frame's time read into one HuevistaData record, and
// the record's bytes handed to the host as the state of that frame.

#include <cstring>
#include <memory>
#include <string>

#include "colour_science/enumerations.h"
#include "global_record/gd_huevista.h"
#include "global_record/rs_exception.h"
#include "gpu/data_manager.h"
#include "gpu/pthread_lock_guard.h"
#include "platform/host/fx_parameter_apis.h"
#include "platform/host/fx_window_apis.h"
#include "platform/log/shr_log.h"
#include "plugin/fx_huevista_plugin.h"
#include "plugin/parameter_ids.h"
#include "state_record/value_holders/color_ball_data2.h"
#include "state_record/value_holders/fx_curve.h"
#include "state_record/value_holders/levels_data2.h"
#include "state_record/value_holders/lgg_data.h"
#include "state_record/value_holders/spline_curve_data2.h"

namespace {

// Reads each curve parameter into its field (twenty zeros for a parameter holding no value).
bool ReadCurves(FxParameterRetrievalAPI_v6& retrieval, CMTime time, const std::uint32_t (&ids)[3],
                SplineCurveInfo* const (&fields)[3]) {
    for (int i = 0; i < 3; ++i) {
        // Declared inside the loop so that a value from the previous curve cannot carry over to a
        // parameter that hands back nothing.
        std::shared_ptr<FxCustomParameterValue> value;
        if (!retrieval.getCustomParameterValue(&value, ids[i], time)) return false;
        SplineCurveData2::Copy(FxCurve::CurveOf(value.get()), fields[i]);
    }
    return true;
}

// Ids and fields are paired by position. Only the id list bounds the loop, so the field list must
// be at least as long, or the pointer would run past its end. Reading stops at the first failure
// and leaves the remaining fields as they were.
bool ReadFloats(FxParameterRetrievalAPI_v6& retrieval, CMTime time, std::initializer_list<std::uint32_t> ids,
                std::initializer_list<double*> fields) {
    double* const* field = fields.begin();
    for (std::uint32_t id : ids) {
        if (!retrieval.getFloatValue(*field++, id, time)) return false;
    }
    return true;
}

// The limits are exclusive: 0.0005 counts as zero, while 0.001 itself counts as a change. A NaN
// fails both comparisons and so counts as a change too.
bool Near0(double value) { return value > -0.001 && value < 0.001; }

std::int32_t RangeOfSwitch(bool fullRange) {
    return fullRange ? colorscience::data_range::full : colorscience::data_range::legal;
}

// Checks the pack of one side out (the caller checks it in) for its code-value range. A pack that
// does not load is logged and the side has no camera: id 1, range 2, not loaded; the answer is
// then what the side's camera was and why its pack did not load ("" when it loaded).
std::string ProbePack(DataManager::DataManager& packs, const char* side, std::int32_t* cameraID,
                      std::int32_t* dataRange, std::uint8_t* loaded) {
    try {
        *dataRange = packs.CameraPackCO(static_cast<unsigned>(*cameraID))->data_range();
        *loaded = 1;
        return {};
    } catch (const RS::Exception::INVALID_DATAexception& e) {
        // Only this exception type means that a pack does not load. Others pass through to the
        // handler in getParameters.
        shrLog("Could not load camera profile: %s\n", e.what());
        // The text is built before the id is overwritten below, otherwise it would name camera 1
        // instead of the chosen one. The loaded flag needs no write here, because initHuevistaData
        // has already cleared it.
        const std::string why = std::string("the profile of the ") + side + " (id " + std::to_string(*cameraID) +
                                ") could not be loaded: " + e.what();
        *cameraID = 1;
        *dataRange = 2;
        return why;
    }
}

}  // namespace

// Puts the record into its neutral state. getParameters calls it first, so stages whose conditions
// are not met later keep their cleared flags.
void FxHuevistaPlugIn::initHuevistaData(HuevistaData* data) {
    // Clears the padding as well. pluginState copies the whole structure byte by byte, and its
    // local record starts uninitialised, so stack contents would otherwise end up in the state.
    std::memset(data, 0, sizeof *data);
    data->sourceCameraID = 1;
    data->targetCameraID = 1;
    data->sourceRange = 1;
    data->targetRange = 1;
    data->sourceDataRange = 1;
    data->targetDataRange = 1;
    // Lies outside 0 and 1, the two types that can turn false colour on.
    data->falseColorType = -1;
    for (SplineCurveInfo* curve : {&data->yrgbCurve, &data->redCurve, &data->greenCurve, &data->blueCurve}) {
        SplineCurveData2::ResetSplineType(curve, 0);
    }
    for (SplineCurveInfo* curve : {&data->hueCurve, &data->satCurve, &data->lightCurve}) {
        SplineCurveData2::Invalidate(curve);
    }
    data->saturation = 100.0;
    data->levels = LevelsInfo{0.0, 0.5, 1.0};
}

// Cameras are read first, because most of the later on-flags depend on whether a pack loaded. Any
// failed read ends the call with false and leaves the record partly filled, so a caller must not
// use it then.
bool FxHuevistaPlugIn::getParameters(HuevistaData* data, CMTime time, FxError* error) {
    initHuevistaData(data);

    std::shared_ptr<PROAPIAccessing> apiManager = _apiManager.lock();
    auto* retrieval = apiManager ? apiManager->apiForProtocol<FxParameterRetrievalAPI_v6>() : nullptr;
    if (retrieval == nullptr) {
        FxStoreErrorFailureReason(error, kFxError_APIUnavailable, "Unable to retrieve the FxParameterRetrievalAPI_v6");
        return false;
    }
    GlobalData* global = GDHuevista::sharedInstance();
    if (global == nullptr) {
        shrLog("Failed to retrieve global data handle in render!");
        FxStoreErrorDescription(error, kFxError_NoGlobalData, "Failed to retrieve global data handle in render!");
        return false;
    }

    data->pixelFormat = kHuevistaPixelFormatRGBA16F;
    // The value for a side without a pack. It stays when the camera id is below 2, since such an
    // id is not probed.
    data->sourceDataRange = 2;
    data->targetDataRange = 2;
    if (!retrieval->getIntValue(&data->sourceCameraID, kParamSourceCamera, time)) return false;
    if (!retrieval->getIntValue(&data->targetCameraID, kParamTargetCamera, time)) return false;

    // Probe the packs for their code-value ranges; only the ranges are kept.
    std::string notLoaded;  // the chosen camera whose pack did not load, and why
    {
        // Held from the first checkout to the last check-in and released at the end of this block,
        // before the remaining parameters are requested from the host.
        PthreadLockGuard renderLock(global->renderLock);
        DataManager::DataManager& packs = *global->dataManager;
        bool probed = true;
        try {
            if (data->sourceCameraID >= 2)
                notLoaded = ProbePack(packs, "Source Camera", &data->sourceCameraID, &data->sourceDataRange,
                                      &data->sourcePackLoaded);
            // The target is probed only once the source has loaded, so this assignment cannot
            // overwrite the reason for a source failure. With no source pack, the target counts as
            // not loaded whatever its id is.
            if (data->sourcePackLoaded && data->targetCameraID >= 2)
                notLoaded = ProbePack(packs, "Target Camera", &data->targetCameraID, &data->targetDataRange,
                                      &data->targetPackLoaded);
        } catch (...) {
            // Anything but a pack that does not load (a std::bad_alloc) fails the state request,
            // after the pack already probed is checked back in.
            probed = false;
            // Logging could throw as well, and an exception leaving this handler would skip the
            // check-ins below and leave a pack checked out.
            try {
                shrLog("Could not load camera profile: %s\n", RS::CurrentExceptionText());
            } catch (...) {}
        }
        // Each check-in follows its own loaded flag, so it matches a checkout that succeeded, and
        // the id is still the one checked out: ProbePack changes the id only when it fails.
        if (data->sourcePackLoaded) packs.CameraPackCI(static_cast<unsigned>(data->sourceCameraID));
        if (data->targetPackLoaded) packs.CameraPackCI(static_cast<unsigned>(data->targetCameraID));
        if (!probed) return false;
    }
    // When the chosen cameras are required, a pack that does not load fails the request. Otherwise
    // the frame goes on without that camera, and the stages that depend on it stay off.
    if (!notLoaded.empty() && _chosenCamerasRequired.load()) {
        FxStoreErrorDescription(error, kFxError_InvalidParameter, notLoaded);
        return false;
    }
    // apiManager needs no test here, because retrieval came from it and was not null.
    auto* gamut = apiManager->apiForProtocol<FxColorGamutAPI_v2>();
    data->hostGamut = (gamut != nullptr && gamut->colorPrimaries() != 0) ? 15 : 12;

    bool cstOnly = false;
    if (!retrieval->getBoolValue(&cstOnly, kParamCSTOnly, time)) return false;
    const bool bothPacks = data->sourcePackLoaded && data->targetPackLoaded;
    // The ids are compared after probing. Source 12 with target 12 leaves the match off, as there
    // is nothing to convert between equal cameras; 12 with 15 turns it on unless the CST-only
    // switch is set.
    data->cameraMatchOn = bothPacks && data->sourceCameraID != data->targetCameraID && !cstOnly;

    // The range switches are on for full-range code values; the record holds them as the packs
    // give theirs (0 full, 1 legal), so the two can be compared and the chain converts from the
    // declared range into the pack's and back.
    bool fullRange = false;
    if (!retrieval->getBoolValue(&fullRange, kParamSourceRange, time)) return false;
    data->sourceRange = RangeOfSwitch(fullRange);
    if (!retrieval->getBoolValue(&fullRange, kParamTargetRange, time)) return false;
    data->targetRange = RangeOfSwitch(fullRange);
    // Without both packs the two convert flags stay 0. With them, a pack that gives legal (1) and
    // a switch set to full (0) differ, so that side is converted; equal values need no conversion.
    if (bothPacks) {
        data->sourceRangeConvert = data->sourceDataRange != data->sourceRange;
        data->targetRangeConvert = data->targetDataRange != data->targetRange;
    }

    if (!retrieval->getIntValue(&data->falseColorType, kParamFalseColorType, time)) return false;
    if (!retrieval->getIntValue(&data->falseColorIndex, kParamFalseColorIndex, time)) return false;
    // The cast folds two tests into one: -1 becomes 4294967295 and fails, so only types 0 and 1
    // pass.
    data->falseColorOn = static_cast<unsigned>(data->falseColorType) <= 1u && data->sourcePackLoaded;

    bool outputTransform = false;
    if (!retrieval->getBoolValue(&outputTransform, kParamOutputTransform, time)) return false;
    if (!retrieval->getIntValue(&data->projectColorSpace, kParamProjectColorSpace, time)) return false;
    // False colour takes precedence over the output transform, so falseColorOn has to be settled
    // before this line.
    data->outputTransformOn = data->sourcePackLoaded && outputTransform && !data->falseColorOn;

    if (!ReadFloats(*retrieval, time, {kParamExposure, kParamTemperature, kParamTint},
                    {&data->exposure, &data->temperature, &data->tint})) {
        return false;
    }
    data->exposureOn = data->sourcePackLoaded && !Near0(data->exposure);
    // Either control is enough: temperature 0 with tint 5 turns white balance on.
    data->whiteBalanceOn = data->sourcePackLoaded && !(Near0(data->temperature) && Near0(data->tint));
    // Positive exposure with a target pack is applied after the match, within the target's clip.
    data->exposureBeforeMatch = data->exposureOn && (data->exposure <= 0.0 || !data->targetPackLoaded);

    if (!ReadCurves(*retrieval, time, {kParamYRGBCurve, kParamRedCurve, kParamGreenCurve},
                    {&data->yrgbCurve, &data->redCurve, &data->greenCurve})) {
        return false;
    }
    // ReadCurves takes exactly three curves, so the fourth of this group is read on its own in the
    // same way.
    std::shared_ptr<FxCustomParameterValue> blue;
    if (!retrieval->getCustomParameterValue(&blue, kParamBlueCurve, time)) return false;
    SplineCurveData2::Copy(FxCurve::CurveOf(blue.get()), &data->blueCurve);
    // The three channels share one flag, so changing a single curve switches the stage on for all
    // of them. The YRGB curve has its own flag below.
    data->rgbCurvesOn = !(SplineCurveData2::IsDefaultSplineType(&data->redCurve, 0) &&
                          SplineCurveData2::IsDefaultSplineType(&data->greenCurve, 0) &&
                          SplineCurveData2::IsDefaultSplineType(&data->blueCurve, 0));
    data->yrgbCurveOn = !SplineCurveData2::IsDefaultSplineType(&data->yrgbCurve, 0);

    if (!ReadCurves(*retrieval, time, {kParamHueCurve, kParamSatCurve, kParamLightCurve},
                    {&data->hueCurve, &data->satCurve, &data->lightCurve})) {
        return false;
    }
    // Tested against type 1, the type these three parameters are created with.
    data->hslCurvesOn = !(SplineCurveData2::IsDefaultSplineType(&data->hueCurve, 1) &&
                          SplineCurveData2::IsDefaultSplineType(&data->satCurve, 1) &&
                          SplineCurveData2::IsDefaultSplineType(&data->lightCurve, 1));

    ColorBallInfo& wheels = data->colorWheels;
    // Each wheel stores its amount at index 0 and its hue at index 1, while the ids list the hue
    // first. The pointers therefore run 1, 0 to keep each pair matched.
    if (!ReadFloats(*retrieval, time,
                    {kParamCCShadHue, kParamCCShadAmount, kParamCCMidsHue, kParamCCMidsAmount, kParamCCHighsHue,
                     kParamCCHighsAmount},
                    {&wheels.s[1], &wheels.s[0], &wheels.m[1], &wheels.m[0], &wheels.h[1], &wheels.h[0]})) {
        return false;
    }
    data->colorWheelsOn = !ColorBallData2::IsDefault(&wheels);

    if (!ReadFloats(*retrieval, time, {kParamLift, kParamGamma, kParamGain},
                    {&data->lgg.lift, &data->lgg.gamma, &data->lgg.gain})) {
        return false;
    }
    data->lggOn = !LGGData::IsDefault(&data->lgg);

    double saturation = 0.0;
    if (!retrieval->getFloatValue(&saturation, kParamSaturation, time)) return false;
    // Tested on the percentage, before the division below: 99.9995 leaves the stage off, 99.9
    // turns it on.
    data->saturationOn = saturation >= 100.001 || saturation <= 99.999;
    // The slider's percentage becomes a factor: 150 is stored as 1.5, and the default 100 as 1.0.
    data->saturation = saturation / 100.0;

    if (!ReadFloats(*retrieval, time, {kParamBlackPoint, kParamMidPoint, kParamWhitePoint},
                    {&data->levels.b, &data->levels.m, &data->levels.w})) {
        return false;
    }
    data->levelsOn = !LevelsData2::IsDefault(&data->levels);
    return true;
}

// Fills a local record first and writes the output only when every read succeeded, so a failed
// request leaves the caller's vector as it was.
bool FxHuevistaPlugIn::pluginState(std::vector<std::uint8_t>* pluginState, CMTime time, FxError* error) {
    if (pluginState == nullptr) {
        FxStoreErrorFailureReason(error, kFxError_InvalidParameter,
                                  "pluginState pointer is nil. Unable to create new state.");
        return false;
    }
    HuevistaData data;
    if (!getParameters(&data, time, error)) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&data);
    // These are the raw bytes of the structure, so whoever reads them must use the same layout.
    // HuevistaData must therefore stay free of members that own memory.
    pluginState->assign(bytes, bytes + sizeof data);
    return true;
}

// The quality is ignored: every quality level gets the same state.
bool FxHuevistaPlugIn::pluginStateAtTimeQuality(std::vector<std::uint8_t>* pluginState, CMTime time,
                                                std::uint32_t /*quality*/, FxError* error) {
    return this->pluginState(pluginState, time, error);
}
