// The "Export LUT" popup: the instance's grade baked into a ".cube" file on the Desktop.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "global_record/gd_huevista.h"
#include "gpu/divide_round_up.h"
#include "gpu/fx_mtl_device_cache.h"
#include "gpu/kernel_chain.h"
#include "gpu/kernel_params.h"
#include "gpu/kernel_table.h"
#include "platform/compute/metal.h"
#include "platform/host/fx_parameter_apis.h"
#include "platform/log/shr_log.h"
#include "platform/system/paths.h"
#include "plugin/fx_huevista_plugin.h"
#include "plugin/parameter_ids.h"
#include "resources/file_functions.h"
#include "resources/lut_files.h"
#include "resources/temporary_files.h"

namespace {

constexpr std::uint64_t kTexelBytes = 16;

// "dd-MM-yyyy HH-mm-ss" of the local time now.
std::string ExportTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%d-%m-%Y %H-%M-%S", &local);
    return text;
}

// "Huevista-LUT-<stamp>.cube", else the same with " (2)", " (3)", ... before the extension.
std::string ExportName(const std::string& stamp, int copy) {
    return "Huevista-LUT-" + stamp + (copy == 1 ? "" : " (" + std::to_string(copy) + ")") + ".cube";
}

// Writes the cube on the Desktop under the first free name of that stamp. The cube is written
// whole into a temporary file first, and a name is claimed only by that complete file (a link,
// which fails rather than replaces a file another export claimed meanwhile); the file's title is
// its name, so a name lost in that race costs a second write under the next one. Temporaries of
// exports killed outright are removed first. The path written, or empty (and the reason logged).
std::string WriteExportedCube(const std::string& stamp, int size, const float* cube) {
    const std::string folder = DesktopFolder();
    if (const std::string unusable = MakeUserFolder(folder); !unusable.empty()) {
        shrLog("Failed to write LUT data: the Desktop %s cannot be used: %s\n", folder.c_str(), unusable.c_str());
        return {};
    }
    hv::files::remove_stale_temporaries(
        folder.c_str(), [](std::string_view name) { return hv::files::is_temporary_beside(name, "Huevista-LUT-"); });

    char message[2048] = {};
    for (int copy = 1; copy <= 999; ++copy) {
        const std::string name = ExportName(stamp, copy);
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) continue;
        char temporary[4096];
        if (Write3DLutToTemporary(path.c_str(), name.c_str(), size, cube, temporary, sizeof temporary, message) != 0) {
            shrLog("Failed to write LUT data: %s\n", message);
            return {};
        }
        if (hv::files::claim_with_temporary(temporary, path.c_str()) == 0) return path;
        if (errno != EEXIST) {
            std::snprintf(message, sizeof message, "Could not close file %s\n[%i]", path.c_str(), errno);
            shrLog("Failed to write LUT data: %s\n", message);
            return {};
        }
    }
    shrLog("Failed to write LUT data: no free file name for %s\n", ExportName(stamp, 1).c_str());
    return {};
}

// Reads the graded N x N by N texture back into `cube` with kernel 5, on the queue the chain ran
// on. The cube is written only when the read-back completed.
bool ReadBack(FxMTLDeviceCache& deviceCache, std::uint64_t registryID, const std::shared_ptr<MTLCommandQueue>& queue,
              const std::shared_ptr<MTLTexture>& texture, int size, float* cube, FxError* error) {
    std::shared_ptr<MTLDevice> device = deviceCache.deviceWithRegistryID(registryID);
    if (!device) device = queue->device();
    const std::uint32_t width = static_cast<std::uint32_t>(size) * static_cast<std::uint32_t>(size);
    const std::uint64_t bytes = kTexelBytes * width * static_cast<std::uint64_t>(size);
    const BufferImageParams params{width, width, static_cast<std::uint32_t>(size), 0};
    const std::shared_ptr<MTLBuffer> output = device->newBufferWithLength(bytes, MTLResourceStorageModeShared);
    const std::shared_ptr<MTLBuffer> block =
        device->newBufferWithBytes(&params, sizeof params, MTLResourceStorageModeManaged);
    const std::shared_ptr<MTLComputePipelineState> pipeline =
        deviceCache.pipelineStateWithRegistryID(registryID, kCopyTextureToBuffer32bit);

    std::string failure;
    if (!output || !block || !pipeline) {
        failure = "unable to make the LUT read-back";
    } else {
        std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->commandBuffer();
        commandBuffer->setLabel("Huevista lut download Buffer");
        commandBuffer->enqueue();
        std::shared_ptr<MTLComputeCommandEncoder> encoder = commandBuffer->computeCommandEncoder();
        const NSUInteger w = pipeline->threadExecutionWidth();
        encoder->setComputePipelineState(pipeline);
        encoder->setTexture(texture, 0);
        encoder->setBuffer(output, 0, 0);
        encoder->setBuffer(block, 0, 1);
        encoder->dispatchThreadgroups(MTLSizeMake(DivideRoundUp(width, w), DivideRoundUp(size, 16), 1),
                                      MTLSizeMake(w, 16, 1));
        encoder->endEncoding();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        if (const std::shared_ptr<const MTLError> e = commandBuffer->error()) failure = e->localizedDescription();
    }
    if (!failure.empty()) {
        const std::string message = "Error: render failed: " + failure;
        shrLog("%s\n", message.c_str());
        FxStoreErrorDescription(error, kFxError_CommandBufferFailed, message);
        return false;
    }
    std::memcpy(cube, output->contents(), bytes);
    return true;
}

}  // namespace

int FxHuevistaPlugIn::GetExportLutSize(int exportLutSize) {
    static constexpr int kSizes[] = {16, 17, 32, 33, 64, 65, 65};
    return exportLutSize >= 1 && exportLutSize <= 7 ? kSizes[exportLutSize - 1] : 0;
}

void FxHuevistaPlugIn::exportLUT(FxParameterRetrievalAPI_v6& retrieval, FxParameterSettingAPI_v5& setting,
                                 CMTime time) {
    int choice = 0;
    if (!retrieval.getIntValue(&choice, kParamExportLUT, time) || choice == 0) return;
    setting.setIntValue(0, kParamExportLUT, time);  // the popup shows "Select Size" again
    {
        std::lock_guard lock(_exportMutex);
        _lastExportedLUTPath.clear();
    }

    const int size = GetExportLutSize(choice);
    // The file's date and time are those of the choice, fixed before the render.
    const std::string stamp = ExportTimeStamp();
    if (size == 0) {
        shrLog("Unable to render LUT\n");
        return;
    }
    std::vector<float> cube(4 * static_cast<std::size_t>(size) * size * size);
    GetIdentity_3DLUT_RGBA(size, cube.data());
    if (!renderLUT(cube.data(), size, time, nullptr)) {
        shrLog("Unable to render LUT\n");
        return;
    }
    const std::string path = WriteExportedCube(stamp, size, cube.data());
    if (path.empty()) return;
    std::lock_guard lock(_exportMutex);
    _lastExportedLUTPath = path;
}

std::string FxHuevistaPlugIn::lastExportedLUTPath() const {
    std::lock_guard lock(_exportMutex);
    return _lastExportedLUTPath;
}

bool FxHuevistaPlugIn::renderLUT(float* cube, int size, CMTime time, FxError* error) {
    GlobalData* global = GDHuevista::sharedInstance();
    if (global == nullptr) {
        shrLog("Failed to retrieve global data handle in render!");
        FxStoreErrorDescription(error, kFxError_NoGlobalData, "Failed to retrieve global data handle in render!");
        return false;
    }
    if (size < kCubeMinSize || size > kCubeMaxSize) {
        FxStoreErrorFailureReason(error, kFxError_InvalidParameter, "Invalid LUT size " + std::to_string(size));
        return false;
    }
    HuevistaData data;
    if (!getParameters(&data, time, error)) return false;
    data.width = size * size;
    data.height = size;
    data.pixelFormat = kHuevistaPixelFormatRGBA32F;
    data.lutRender = 1;

    const std::shared_ptr<MTLDevice> device = MTLCreateSystemDefaultDevice();
    if (!device) return false;
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
        MTLPixelFormatRGBA32Float, NSUInteger(size) * size, NSUInteger(size), false);
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageShaderWrite;
    const std::shared_ptr<MTLTexture> texture = device->newTextureWithDescriptor(descriptor);
    if (!texture) {
        FxStoreErrorDescription(error, kFxError_CommandBufferFailed, "Error: render failed: no LUT texture");
        return false;
    }
    const NSUInteger rowBytes = kTexelBytes * NSUInteger(size) * size;
    texture->replaceRegion(MTLRegionMake2D(0, 0, NSUInteger(size) * size, NSUInteger(size)), 0, 0, cube, rowBytes,
                           rowBytes * NSUInteger(size));

    // One queue for the whole export: the chain renders on it and the cube is read back on it, so
    // frames that take the other queues meanwhile cannot fail the read-back of a finished render.
    const std::uint64_t registryID = device->registryID();
    FxMTLDeviceCache& deviceCache = *FxMTLDeviceCache::deviceCache();
    const std::shared_ptr<MTLCommandQueue> queue = deviceCache.commandQueueWithRegistryID(registryID);
    if (!queue) return NoCommandQueue(error);

    // The export leaves the instance's histogram request to the next frame render: the window
    // shows the histogram of the picture, not of the cube.
    std::atomic<bool> noHistogram{false};
    const bool rendered = RenderKernelChain(global, {registryID, texture, nullptr, queue}, &data, noHistogram, error) &&
                          ReadBack(deviceCache, registryID, queue, texture, size, cube, error);
    deviceCache.returnCommandQueueToCache(queue);
    return rendered;
}
