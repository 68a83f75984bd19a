#pragma once
// The cached GPU objects of one frame: gathered from the GPU object cache before the frame is
// encoded, all or nothing, and checked back in after it has run. Both calls run with the global
// record's render lock held.

#include <array>
#include <cstdint>
#include <memory>

#include "camera_profiles/camera_pack.h"
#include "global_record/global_data.h"
#include "gpu/metal_resources.h"
#include "platform/compute/metal.h"
#include "platform/host/fx_error.h"

// [0] the camera-match LUT, [1] the view LUT; null when the frame does not use it.
using FrameTextureList = std::array<std::shared_ptr<MTLTexture>, 2>;

// The colour-space models of the source and target packs and the white-balance matrix; null
// when the frame does not use them.
struct SplineData {
    MetalColorSpaceModel* sourceModel = nullptr;
    MetalColorSpaceModel* targetModel = nullptr;
    MetalMatrix* whiteBalance = nullptr;
};

// What of a frame's state record chooses its objects.
struct FrameObjectChoice {
    std::uint64_t registryID = 0;
    unsigned sourceCameraID = 1;
    unsigned targetCameraID = 1;
    bool whiteBalanceOn = false;
    float temperature = 0.0f;
    float tint = 0.0f;
    bool cameraMatchOn = false;
    bool outputTransformOn = false;
    int projectColorSpace = 0;
    bool targetPackLoaded = false;  // the render's record: set exactly when the target pack is present
};

// Checks the frame's objects out into `textures` and `splines` (both empty on entry). On a failed
// check-out every object obtained so far is checked back in, the containers are left empty, and
// the error (FxPlugErrorDomain 101002 "Failed to load Metal textures!") is stored when `error` is
// given. False then; true when every needed object was had.
bool GatherFrameGPUObjects(GlobalData& record, FrameTextureList& textures, SplineData& splines,
                           const std::shared_ptr<camerapack::pack>& sourcePack,
                           const std::shared_ptr<camerapack::pack>& targetPack, const FrameObjectChoice& choice,
                           FxError* error);

// Checks in every non-null member, with the keys of its check-out, and clears it.
void CheckInFrameGPUObjects(GlobalData& record, FrameTextureList& textures, SplineData& splines,
                            const FrameObjectChoice& choice);

// The false-colour kernel of an index: 0 temperature (25), 1 tint (26), 2 middle grey (23),
// 3 skin tone (24); any other index middle grey.
int GetFalseColorKernelID(int index);
// The project colour space's gamut key: Rec.2020 (15) when non-zero, else Rec.709 (12).
int getProjectGamut(int projectColorSpace);
// Its transfer key: HLG (24) for 1, PQ (31) for 2, else Rec.709 (17).
int getProjectTransferFunction(int projectColorSpace);
