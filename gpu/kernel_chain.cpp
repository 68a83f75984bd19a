#include "gpu/kernel_chain.h"

#include <exception>
#include <string>

#include "global_record/global_data.h"
#include "global_record/rs_exception.h"
#include "gpu/chain_encoder.h"
#include "gpu/data_manager.h"
#include "gpu/data_manager_metal.h"
#include "gpu/frame_gpu_objects.h"
#include "gpu/frame_histogram.h"
#include "gpu/fx_mtl_device_cache.h"
#include "gpu/kernel_chain_steps.h"
#include "gpu/project_color_space.h"
#include "gpu/pthread_lock_guard.h"
#include "platform/log/shr_log.h"

namespace {

// Checks out a pack the record says is loaded; a pack that no longer loads is logged and the
// frame goes on without it.
std::shared_ptr<camerapack::pack> CheckOutPack(DataManager::DataManager& packs, std::int32_t id) {
    try {
        return packs.CameraPackCO(static_cast<unsigned>(id));
    } catch (const RS::Exception::INVALID_DATAexception& e) {
        shrLog("Could not load camera profile: %s\n", e.what());
        return nullptr;
    }
}

// Makes the record agree with the packs actually present: a side without its pack has no camera,
// and every flag that needs that pack is off. For a record read by the state request this only
// repeats what it already says; it matters when a pack stopped loading since, and it keeps a
// state of any bytes from asking for objects of a pack that is not there.
void MatchRecordToPacks(HuevistaData& data, bool sourcePresent, bool targetPresent) {
    if (!sourcePresent) {
        if (data.sourcePackLoaded) data.sourceCameraID = 1, data.sourceDataRange = 2;
        data.sourcePackLoaded = 0;
        data.exposureOn = data.exposureBeforeMatch = data.whiteBalanceOn = 0;
        data.outputTransformOn = data.falseColorOn = 0;
    }
    if (!targetPresent) {
        if (data.targetPackLoaded) data.targetCameraID = 1, data.targetDataRange = 2;
        data.targetPackLoaded = 0;
        data.cameraMatchOn = data.sourceRangeConvert = data.targetRangeConvert = 0;
        data.exposureBeforeMatch = data.exposureOn;
    }
    // Never both: false colour replaces the image, the output transform would grade it again.
    if (data.falseColorOn) data.outputTransformOn = 0;
}

FrameObjectChoice ChoiceOf(const HuevistaData& data, std::uint64_t registryID) {
    FrameObjectChoice choice;
    choice.registryID = registryID;
    choice.sourceCameraID = static_cast<unsigned>(data.sourceCameraID);
    choice.targetCameraID = static_cast<unsigned>(data.targetCameraID);
    choice.whiteBalanceOn = data.whiteBalanceOn != 0;
    choice.temperature = static_cast<float>(data.temperature);
    choice.tint = static_cast<float>(data.tint);
    choice.cameraMatchOn = data.cameraMatchOn != 0;
    choice.outputTransformOn = data.outputTransformOn != 0;
    choice.projectColorSpace = chain::NormalisedProjectColorSpace(data.projectColorSpace);
    choice.targetPackLoaded = data.targetPackLoaded != 0;
    return choice;
}

void CheckInPacks(DataManager::DataManager& packs, const HuevistaData& data, const ChainFrame& frame) {
    if (frame.sourcePack) packs.CameraPackCI(static_cast<unsigned>(data.sourceCameraID));
    if (frame.targetPack) packs.CameraPackCI(static_cast<unsigned>(data.targetCameraID));
}

bool RenderFailed(FxError* error, const std::string& description) {
    const std::string message = "Error: render failed: " + description;
    shrLog("%s\n", message.c_str());
    FxStoreErrorDescription(error, kFxError_CommandBufferFailed, message);
    return false;
}

}  // namespace

bool NoCommandQueue(FxError* error) {
    shrLog("Failed to get command queue for rendering!\n");
    FxStoreErrorDescription(error, kFxError_NoCommandQueue,
                            "Unable to get command queue in -render. May need to increase cache size.");
    return false;
}

bool RenderKernelChain(GlobalData* global, std::uint64_t registryID, const std::shared_ptr<MTLTexture>& destination,
                       const std::shared_ptr<MTLTexture>& source, HuevistaData* data,
                       std::atomic<bool>& histogramRequest, FxError* error,
                       const std::shared_ptr<MTLCommandQueue>& callerQueue) {
    if (global == nullptr) {
        shrLog("Failed to retrieve global data handle in render!");
        FxStoreErrorDescription(error, kFxError_NoGlobalData, "Failed to retrieve global data handle in render!");
        return false;
    }
    if (data->width <= 0 || data->height <= 0 || !destination || (!data->lutRender && !source)) {
        shrLog("Unable to render a tile of %d x %d pixels\n", data->width, data->height);
        FxStoreErrorDescription(error, kFxError_InvalidParameter, "Unable to render a tile without pixels or texture");
        return false;
    }

    ChainFrame frame;
    frame.source = source;
    frame.destination = destination;
    bool gathered = false;
    bool histogramWanted = false;
    {
        PthreadLockGuard renderLock(global->renderLock);
        DataManager::DataManager& packs = *global->dataManager;
        try {
            if (data->sourcePackLoaded) frame.sourcePack = CheckOutPack(packs, data->sourceCameraID);
            if (frame.sourcePack && data->targetPackLoaded)
                frame.targetPack = CheckOutPack(packs, data->targetCameraID);
            MatchRecordToPacks(*data, frame.sourcePack != nullptr, frame.targetPack != nullptr);
            gathered = GatherFrameGPUObjects(*global, frame.textures, frame.splines, frame.sourcePack, frame.targetPack,
                                             ChoiceOf(*data, registryID), error);
        } catch (...) {
            // Anything else a pack's check-out throws (a std::bad_alloc) fails the frame; the pack
            // already had is checked back in below, and nothing leaves the render.
            gathered = false;
            try {
                shrLog("Failed to check out the camera packs!\n%s\n", RS::CurrentExceptionText());
                FxStoreErrorDescription(error, kFxError_GPUObjectsFailed, "Failed to load Metal textures!");
            } catch (...) {}
        }
        histogramWanted = histogramRequest.exchange(false);
        data->histogramWanted = histogramWanted ? 1 : 0;
        if (!gathered) CheckInPacks(packs, *data, frame);
    }
    if (!gathered) {
        if (histogramWanted) histogramRequest = true;
        return false;
    }

    FxMTLDeviceCache& deviceCache = *FxMTLDeviceCache::deviceCache();
    const std::shared_ptr<MTLCommandQueue> queue =
        callerQueue ? callerQueue : deviceCache.commandQueueWithRegistryID(registryID);
    if (!queue) {
        if (histogramWanted) histogramRequest = true;
        PthreadLockGuard renderLock(global->renderLock);
        CheckInFrameGPUObjects(*global, frame.textures, frame.splines, ChoiceOf(*data, registryID));
        CheckInPacks(*global->dataManager, *data, frame);
        return NoCommandQueue(error);
    }
    std::shared_ptr<MTLDevice> device = deviceCache.deviceWithRegistryID(registryID);
    if (!device) device = queue->device();
    const std::int32_t rows = HistogramRowCount(data->width, data->height);
    std::string encodingFailure;
    std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->commandBuffer();
    commandBuffer->setLabel("Huevista Command Buffer");
    commandBuffer->enqueue();
    {
        std::shared_ptr<MTLComputeCommandEncoder> encoder = commandBuffer->computeCommandEncoder();
        try {
            if (histogramWanted && rows > 0) {
                frame.histogram = device->newBufferWithLength(std::uint64_t(rows) * kHistogramWidth * 4,
                                                              MTLResourceStorageModeShared);
                if (!frame.histogram) throw RS::Exception::MetalException("Failed to allocate the histogram buffer");
                frame.histogramRows = static_cast<std::uint32_t>(rows);
            }
            ChainEncoder chainEncoder(deviceCache, registryID, device, encoder, std::uint64_t(data->width),
                                      std::uint64_t(data->height));
            EncodeKernelChain(chainEncoder, *data, frame);
        } catch (const std::exception& e) {
            encodingFailure = e.what();
        }
        encoder->endEncoding();
    }
    // A frame that could not be encoded whole is not run at all.
    if (encodingFailure.empty()) {
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
    }
    const std::shared_ptr<const MTLError> gpuError = encodingFailure.empty() ? commandBuffer->error() : nullptr;
    const bool succeeded = encodingFailure.empty() && !gpuError;

    // Only a completed render has a histogram to hand over.
    if (histogramWanted) {
        if (succeeded) {
            HistogramCounts counts = CountHistogram(
                frame.histogram ? static_cast<const std::uint8_t*>(frame.histogram->contents()) : nullptr,
                frame.histogram ? rows : 0);
            HandOverHistogram(*global, counts);
        } else {
            histogramRequest = true;
        }
    }

    {
        PthreadLockGuard renderLock(global->renderLock);
        CheckInFrameGPUObjects(*global, frame.textures, frame.splines, ChoiceOf(*data, registryID));
        CheckInPacks(*global->dataManager, *data, frame);
        global->gpuCache->Expire(registryID);
    }
    if (!callerQueue) deviceCache.returnCommandQueueToCache(queue);

    if (!encodingFailure.empty()) return RenderFailed(error, encodingFailure);
    if (gpuError) return RenderFailed(error, gpuError->localizedDescription());
    return true;
}
