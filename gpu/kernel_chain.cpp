#include "gpu/kernel_chain.h"

#include <exception>
#include <optional>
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

// Checks the frame's packs and GPU objects back in, under the render lock, on every way out of
// the render; once the frame has run, the GPU object cache also drops what has been idle.
class FrameCheckIn {
public:
    FrameCheckIn(GlobalData& global, const HuevistaData& data, std::uint64_t registryID, ChainFrame& frame)
        : global_(global), data_(data), registryID_(registryID), frame_(frame) {}
    ~FrameCheckIn() {
        PthreadLockGuard renderLock(global_.renderLock);
        CheckInFrameGPUObjects(global_, frame_.textures, frame_.splines, ChoiceOf(data_, registryID_));
        CheckInPacks(*global_.dataManager, data_, frame_);
        if (ran_) global_.gpuCache->Expire(registryID_);
    }
    FrameCheckIn(const FrameCheckIn&) = delete;
    FrameCheckIn& operator=(const FrameCheckIn&) = delete;

    void frameRan() { ran_ = true; }

private:
    GlobalData& global_;
    const HuevistaData& data_;
    std::uint64_t registryID_;
    ChainFrame& frame_;
    bool ran_ = false;
};

// The instance's histogram request, taken by this render and set again on every way out unless
// the render handed a histogram over.
class HistogramRequestTaken {
public:
    explicit HistogramRequestTaken(std::atomic<bool>& request) : request_(request) {}
    ~HistogramRequestTaken() {
        if (taken_) request_ = true;
    }
    HistogramRequestTaken(const HistogramRequestTaken&) = delete;
    HistogramRequestTaken& operator=(const HistogramRequestTaken&) = delete;

    bool take() { return taken_ = request_.exchange(false); }
    void handedOver() { taken_ = false; }

private:
    std::atomic<bool>& request_;
    bool taken_ = false;
};

// The command queue the frame runs on: the caller's, or one borrowed from the GPU's pool and
// returned when the loan goes.
class QueueLoan {
public:
    QueueLoan(FxMTLDeviceCache& cache, std::shared_ptr<MTLCommandQueue> callerQueue)
        : cache_(cache), queue_(std::move(callerQueue)), borrowed_(false) {}
    ~QueueLoan() {
        if (borrowed_) cache_.returnCommandQueueToCache(queue_);
    }
    QueueLoan(const QueueLoan&) = delete;
    QueueLoan& operator=(const QueueLoan&) = delete;

    // The queue, borrowing one of the GPU's when the caller lent none; null when none is free.
    const std::shared_ptr<MTLCommandQueue>& queue(std::uint64_t registryID) {
        if (!queue_) {
            queue_ = cache_.commandQueueWithRegistryID(registryID);
            borrowed_ = queue_ != nullptr;
        }
        return queue_;
    }

private:
    FxMTLDeviceCache& cache_;
    std::shared_ptr<MTLCommandQueue> queue_;
    bool borrowed_;
};

// Checks the frame's packs and GPU objects out under the render lock, and takes the histogram
// request there; false (with the error stored) when they could not all be had.
bool CheckOutFrame(GlobalData& global, std::uint64_t registryID, HuevistaData& data, ChainFrame& frame,
                   HistogramRequestTaken& histogram, FxError* error) {
    PthreadLockGuard renderLock(global.renderLock);
    DataManager::DataManager& packs = *global.dataManager;
    bool gathered = false;
    try {
        if (data.sourcePackLoaded) frame.sourcePack = CheckOutPack(packs, data.sourceCameraID);
        if (frame.sourcePack && data.targetPackLoaded) frame.targetPack = CheckOutPack(packs, data.targetCameraID);
        MatchRecordToPacks(data, frame.sourcePack != nullptr, frame.targetPack != nullptr);
        gathered = GatherFrameGPUObjects(global, frame.textures, frame.splines, frame.sourcePack, frame.targetPack,
                                         ChoiceOf(data, registryID), error);
    } catch (...) {
        // Anything else a pack's check-out throws (a std::bad_alloc) fails the frame; the pack
        // already had is checked back in with the frame, and nothing leaves the render.
        gathered = false;
        try {
            shrLog("Failed to check out the camera packs!\n%s\n", RS::CurrentExceptionText());
            FxStoreErrorDescription(error, kFxError_GPUObjectsFailed, "Failed to load Metal textures!");
        } catch (...) {}
    }
    data.histogramWanted = histogram.take() ? 1 : 0;
    return gathered;
}

// Encodes the whole chain into one command buffer of `queue` and runs it; nothing when it
// completed, else why not. A frame that could not be encoded whole is not run at all.
std::optional<std::string> RunFrame(FxMTLDeviceCache& deviceCache, std::uint64_t registryID, MTLCommandQueue& queue,
                                    const HuevistaData& data, ChainFrame& frame) {
    std::shared_ptr<MTLDevice> device = deviceCache.deviceWithRegistryID(registryID);
    if (!device) device = queue.device();
    std::string encodingFailure;
    std::shared_ptr<MTLCommandBuffer> commandBuffer = queue.commandBuffer();
    commandBuffer->setLabel("Huevista Command Buffer");
    commandBuffer->enqueue();
    {
        std::shared_ptr<MTLComputeCommandEncoder> encoder = commandBuffer->computeCommandEncoder();
        try {
            const std::int32_t rows = HistogramRowCount(data.width, data.height);
            if (data.histogramWanted && rows > 0) {
                frame.histogram = device->newBufferWithLength(std::uint64_t(rows) * kHistogramWidth * 4,
                                                              MTLResourceStorageModeShared);
                if (!frame.histogram) throw RS::Exception::MetalException("Failed to allocate the histogram buffer");
                frame.histogramRows = static_cast<std::uint32_t>(rows);
            }
            ChainEncoder chainEncoder(deviceCache, registryID, device, encoder, std::uint64_t(data.width),
                                      std::uint64_t(data.height));
            EncodeKernelChain(chainEncoder, data, frame);
        } catch (const std::exception& e) {
            encodingFailure = e.what();
        }
        encoder->endEncoding();
    }
    if (!encodingFailure.empty()) return encodingFailure;
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    if (const std::shared_ptr<const MTLError> gpuError = commandBuffer->error())
        return gpuError->localizedDescription();
    return std::nullopt;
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

bool RenderKernelChain(GlobalData* global, const ChainTarget& target, HuevistaData* data,
                       std::atomic<bool>& histogramRequest, FxError* error) {
    if (global == nullptr) {
        shrLog("Failed to retrieve global data handle in render!");
        FxStoreErrorDescription(error, kFxError_NoGlobalData, "Failed to retrieve global data handle in render!");
        return false;
    }
    if (data->width <= 0 || data->height <= 0 || !target.destination || (!data->lutRender && !target.source)) {
        shrLog("Unable to render a tile of %d x %d pixels\n", data->width, data->height);
        FxStoreErrorDescription(error, kFxError_InvalidParameter, "Unable to render a tile without pixels or texture");
        return false;
    }

    ChainFrame frame;
    frame.source = target.source;
    frame.destination = target.destination;
    FxMTLDeviceCache& deviceCache = *FxMTLDeviceCache::deviceCache();
    // Destroyed in the reverse order: the histogram request and the check-in before the queue goes
    // back.
    QueueLoan loan(deviceCache, target.callerQueue);
    FrameCheckIn checkIn(*global, *data, target.registryID, frame);
    HistogramRequestTaken histogram(histogramRequest);
    if (!CheckOutFrame(*global, target.registryID, *data, frame, histogram, error)) return false;

    const std::shared_ptr<MTLCommandQueue>& queue = loan.queue(target.registryID);
    if (!queue) return NoCommandQueue(error);
    const std::optional<std::string> failure = RunFrame(deviceCache, target.registryID, *queue, *data, frame);
    checkIn.frameRan();
    if (failure) return RenderFailed(error, *failure);

    // Only a completed render has a histogram to hand over.
    if (data->histogramWanted) {
        const auto* texels = frame.histogram ? static_cast<const std::uint8_t*>(frame.histogram->contents()) : nullptr;
        HistogramCounts counts = CountHistogram(texels, static_cast<std::int32_t>(frame.histogramRows));
        HandOverHistogram(*global, counts);
        histogram.handedOver();
    }
    return true;
}
