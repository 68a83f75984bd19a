#include "gpu/frame_gpu_objects.h"

#include "global_record/rs_exception.h"
#include "gpu/data_manager_metal.h"
#include "platform/log/shr_log.h"

namespace {

// The view LUT is the target's when the target pack is there, else the source's.
unsigned viewLutID(const FrameObjectChoice& choice, bool targetPresent) {
    return targetPresent ? choice.targetCameraID : choice.sourceCameraID;
}

}  // namespace

bool GatherFrameGPUObjects(GlobalData& record, FrameTextureList& textures, SplineData& splines,
                           const std::shared_ptr<camerapack::pack>& sourcePack,
                           const std::shared_ptr<camerapack::pack>& targetPack, const FrameObjectChoice& choice,
                           FxError* error) {
    DataManager::DataManagerMetal& cache = *record.gpuCache;
    const std::uint64_t gpu = choice.registryID;
    bool ok = true;
    // Each step in order; the first that throws ends the sequence. Any exception counts, not only
    // the cache's own: one that got past here (a std::bad_alloc) would leave the objects already
    // checked out held for ever and end the host.
    auto step = [&](const char* failureText, auto&& checkOut) {
        if (!ok) return;
        try {
            checkOut();
        } catch (...) {
            ok = false;
            try {
                shrLog(failureText, RS::CurrentExceptionText());
            } catch (...) {
                // out of memory even for the message: the check-in below matters more
            }
        }
    };
    if (sourcePack)
        step("Failed to load source camera model buffer!\n%s",
             [&] { splines.sourceModel = cache.ColorSpaceModelCO(gpu, sourcePack, choice.sourceCameraID); });
    if (targetPack)
        step("Failed to load target camera model buffer!\n%s",
             [&] { splines.targetModel = cache.ColorSpaceModelCO(gpu, targetPack, choice.targetCameraID); });
    if (choice.whiteBalanceOn)
        step("Failed to load white balance matrix buffer!\n%s", [&] {
            splines.whiteBalance =
                cache.WhiteBalanceBufferCO(gpu, sourcePack, choice.sourceCameraID, choice.temperature, choice.tint);
        });
    if (choice.cameraMatchOn)
        step("Failed to load hv color LUT!\n%s", [&] {
            textures[0] =
                cache.HuevistaTexCO(gpu, sourcePack, targetPack, choice.sourceCameraID, choice.targetCameraID);
        });
    if (choice.outputTransformOn && choice.projectColorSpace == 0)
        step("Failed to load view LUT!\n%s",
             [&] { textures[1] = cache.ViewLutTexCO(gpu, viewLutID(choice, targetPack != nullptr)); });
    if (ok) return true;

    // The view LUT's check-in keys on targetPackLoaded, which the render sets exactly when the
    // target pack is present; use the pack itself so the key is always that of the check-out.
    FrameObjectChoice checkedOut = choice;
    checkedOut.targetPackLoaded = targetPack != nullptr;
    CheckInFrameGPUObjects(record, textures, splines, checkedOut);
    shrLog("Failed to load Metal textures!\n");
    FxStoreErrorDescription(error, kFxError_GPUObjectsFailed, "Failed to load Metal textures!");
    return false;
}

void CheckInFrameGPUObjects(GlobalData& record, FrameTextureList& textures, SplineData& splines,
                            const FrameObjectChoice& choice) {
    DataManager::DataManagerMetal& cache = *record.gpuCache;
    const std::uint64_t gpu = choice.registryID;
    if (splines.sourceModel) cache.ColorSpaceModelCI(gpu, choice.sourceCameraID);
    if (splines.targetModel) cache.ColorSpaceModelCI(gpu, choice.targetCameraID);
    if (splines.whiteBalance) cache.WhiteBalanceBufferCI(gpu, choice.sourceCameraID, choice.temperature, choice.tint);
    if (textures[0]) cache.HuevistaTexCI(gpu, choice.sourceCameraID, choice.targetCameraID);
    if (textures[1]) cache.ViewLutTexCI(gpu, viewLutID(choice, choice.targetPackLoaded));
    splines = SplineData{};
    textures = FrameTextureList{};
}

int GetFalseColorKernelID(int index) {
    switch (index) {
        case 0: return 25;   // ApplyTempFalseColor
        case 1: return 26;   // ApplyTintFalseColor
        case 3: return 24;   // ApplySkinToneFalseColor
        default: return 23;  // ApplyMiddleGreyFalseColor
    }
}

int getProjectGamut(int projectColorSpace) { return projectColorSpace != 0 ? 15 : 12; }

int getProjectTransferFunction(int projectColorSpace) {
    switch (projectColorSpace) {
        case 1: return 24;
        case 2: return 31;
        default: return 17;
    }
}
