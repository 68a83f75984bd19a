/*
 * Caches GPU objects in one map keyed by registry id and a text key, building each on its first
 * check-out. A miss gathers its input (camera packs, a LUT file or white balance values), makes
 * the object on the device with that registry id, and stores it only once it is complete, so an
 * error in the building steps adds no entry. Check-ins rebuild the same text key to find the
 * object again. The map owns its objects through raw pointers, which Expire and Cleanup delete.
 */
#include "gpu/data_manager_metal.h"

#include <cstdio>
#include <string>
#include <vector>

#include "colour_science/white_balance.h"
#include "global_record/camera_records.h"
#include "global_record/rs_exception.h"
#include "gpu/data_manager.h"
#include "gpu/fx_mtl_device_cache.h"
#include "gpu/kernel_table.h"
#include "resources/file_functions.h"
#include "resources/lut_files.h"

namespace DataManager {

namespace {

constexpr unsigned kCubeSize = 64;
constexpr std::size_t kCubeFloats = std::size_t(4) * kCubeSize * kCubeSize * kCubeSize;  // 1,048,576

// The message printf would print, however long (a reader's error text is up to 1023 bytes).
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // The first call only measures. The string gets one extra character for the terminator that
    // the second call writes, and pop_back then removes it: a 6-character message uses 7 and ends
    // as 6.
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.pop_back();
    return text;
}

// Turns a null lookup into an exception, so callers can use the device without a test of their
// own.
std::shared_ptr<MTLDevice> deviceOf(std::uint64_t registryID) {
    std::shared_ptr<MTLDevice> device = FxMTLDeviceCache::deviceCache()->deviceWithRegistryID(registryID);
    if (!device)
        throw RS::Exception::MetalException(
            format("No GPU with registry id %llu\n", static_cast<unsigned long long>(registryID)));
    return device;
}

// A pack LUT that the composition can read whole: 4 floats per entry, 64 points per axis.
bool isComposable(const camerapack::lut& lut) {
    // The size test matters because upload is handed a bare pointer and cannot tell how many
    // floats stand behind it.
    return lut.n == 4 && lut.size == kCubeSize && lut.data.size() >= kCubeFloats;
}

// The error description as ASCII; other bytes become '?', and an empty one says so.
std::string asciiDescription(const std::string& description) {
    std::string text = description.empty() ? std::string("unknown error") : description;
    // Works byte by byte, so a character that takes two bytes in UTF-8 becomes two question marks.
    for (char& c : text)
        if (static_cast<unsigned char>(c) > 0x7F) c = '?';
    return text;
}

// Holds a borrowed command queue and gives it back on every way out.
class BorrowedQueue {
public:
    explicit BorrowedQueue(std::uint64_t registryID)
        : queue_(FxMTLDeviceCache::deviceCache()->commandQueueWithRegistryID(registryID)) {}
    ~BorrowedQueue() {
        // The queue is null when the cache had none to lend; then there is nothing to give back.
        if (queue_) FxMTLDeviceCache::deviceCache()->returnCommandQueueToCache(queue_);
    }
    // A copy would return the same queue twice.
    BorrowedQueue(const BorrowedQueue&) = delete;
    BorrowedQueue& operator=(const BorrowedQueue&) = delete;
    const std::shared_ptr<MTLCommandQueue>& get() const { return queue_; }

private:
    std::shared_ptr<MTLCommandQueue> queue_;
};

}  // namespace

DataManagerMetal::DataManagerMetal(GlobalData* record) : record_(record) {}

DataManagerMetal::~DataManagerMetal() { Cleanup(); }

std::string DataManagerMetal::HuevistaTexKey(unsigned srcID, unsigned tgtID) {
    return format("HV_%u_%u", srcID, tgtID);
}

std::string DataManagerMetal::ViewLutKey(unsigned id) { return format("VIEW_%u", id); }

std::string DataManagerMetal::ColorSpaceModelKey(unsigned id) { return format("CSM_%u", id); }

std::string DataManagerMetal::WhiteBalanceKey(unsigned id, float temperature, float tint) {
    // Products in single precision, truncated toward zero; a value beyond int's range saturates
    // (its key is then shared, never undefined).
    auto truncated = [](float product) -> int {
        // NaN is the one value unequal to itself. It has to be caught first, because both range
        // tests below are false for it and the cast to int would be undefined.
        if (!(product == product)) return 0;
        // As a float this literal rounds up to 2147483648, so the test catches exactly the floats
        // too large for int.
        if (product >= 2147483647.0f) return 2147483647;
        if (product <= -2147483648.0f) return -2147483647 - 1;
        return static_cast<int>(product);
    };
    // For id 7, temperature 5600.07 and tint 0.256 the products are about 56000.7 and 25.6, giving
    // TEMP_TINT_7_56000_25. Truncation toward zero makes tints 0.004 and -0.004 share the key part
    // 0.
    const float temperatureTimes10 = temperature * 10.0f;
    const float tintTimes100 = tint * 100.0f;
    return format("TEMP_TINT_%i_%i_%i", static_cast<int>(id), truncated(temperatureTimes10), truncated(tintTimes100));
}

// A plain lookup that leaves the user count alone and gives null on a miss. Callers downcast the
// result by key, which holds only while each kind of object keeps its own prefix: HV_ and VIEW_
// for Metal3dLUT, CSM_ for MetalColorSpaceModel, TEMP_TINT_ for MetalMatrix.
RefCountedMemObject* DataManagerMetal::find(std::uint64_t registryID, const std::string& key) {
    auto hit = objects.find(Key(registryID, key));
    return hit == objects.end() ? nullptr : hit->second;
}

void DataManagerMetal::checkIn(std::uint64_t registryID, const std::string& key) {
    if (RefCountedMemObject* object = find(registryID, key)) object->checkIn();
}

// Bakes two LUTs into one by sending every point of an identity cube through the source's forward
// LUT and then the target's reverse LUT. What the buffer holds afterwards is the table of the
// combined mapping, which is uploaded as a new LUT.
std::unique_ptr<Metal3dLUT> DataManagerMetal::composeCameraMatch(std::uint64_t registryID, const camerapack::pack& src,
                                                                 const camerapack::pack& tgt) {
    if (!isComposable(src.forward_lut()) || !isComposable(tgt.reverse_lut()))
        throw RS::Exception::INVALID_DATAexception("Camera pack LUT is not a 64-point RGBA cube!");
    const std::shared_ptr<MTLDevice> device = deviceOf(registryID);
    FxMTLDeviceCache* deviceCache = FxMTLDeviceCache::deviceCache();

    // The two profile LUTs as textures, and the identity cube as an image of 4096 x 64 texels.
    Metal3dLUT sourceLut(device, kCubeSize);
    sourceLut.upload(src.forward_lut().data.data());
    Metal3dLUT targetLut(device, kCubeSize);
    targetLut.upload(tgt.reverse_lut().data.data());

    // The cube has 64 x 64 x 64 = 262,144 entries, the same number as 4096 x 64 texels.
    std::vector<float> cube(kCubeFloats);
    GetIdentity_3DLUT_RGBA(kCubeSize, cube.data());
    std::shared_ptr<MTLBuffer> cubeBuffer =
        device->newBufferWithBytes(cube.data(), kCubeFloats * sizeof(float), MTLResourceStorageModeShared);
    const std::uint32_t params[4] = {4096, 4096, 64, kCubeSize};
    std::shared_ptr<MTLBuffer> paramBuffer =
        device->newBufferWithBytes(params, sizeof params, MTLResourceStorageModeManaged);
    if (!cubeBuffer || !paramBuffer) throw RS::Exception::MetalException("Failed to allocate camera match buffers\n");

    {
        // The inner scope returns the queue before the result is uploaded, and also when one of
        // the throws below leaves early.
        BorrowedQueue queue(registryID);
        if (!queue.get())
            throw RS::Exception::MetalException("Error: render failed: no free command queue for the camera match LUT");
        std::shared_ptr<MTLComputePipelineState> pipeline =
            deviceCache->pipelineStateWithRegistryID(registryID, kApply3dLUTBuffers);
        if (!pipeline) throw RS::Exception::MetalException("Error: render failed: no pipeline for Apply3dLUTBuffers");
        std::shared_ptr<MTLCommandBuffer> commandBuffer = queue.get()->commandBuffer();
        std::shared_ptr<MTLComputeCommandEncoder> encoder = commandBuffer->computeCommandEncoder();
        const NSUInteger w = pipeline->threadExecutionWidth();
        // Both divisions round up so that the groups cover the whole image. With w = 32 this gives
        // 4127 / 32 = 128 by 79 / 16 = 4 groups of 32 x 16 threads, which is 4096 x 64.
        const MTLSize groups = MTLSizeMake((4096 + w - 1) / w, (64 + 15) / 16, 1);
        const MTLSize threads = MTLSizeMake(w, 16, 1);
        // Both passes bind the same cube buffer, so the second works on what the first left there.
        // The order is part of the result: source first, then target.
        for (const Metal3dLUT* lut : {&sourceLut, &targetLut}) {
            encoder->setComputePipelineState(pipeline);
            encoder->setBuffer(cubeBuffer, 0, 0);
            encoder->setBuffer(paramBuffer, 0, 1);
            encoder->setTexture(lut->texture, 0);
            encoder->dispatchThreadgroups(groups, threads);
        }
        encoder->endEncoding();
        commandBuffer->commit();
        // The buffer contents and the error state are meaningful only once the GPU has finished,
        // so the wait comes before both.
        commandBuffer->waitUntilCompleted();
        if (std::shared_ptr<const MTLError> error = commandBuffer->error())
            throw RS::Exception::MetalException("Error: render failed: " +
                                                asciiDescription(error->localizedDescription()));
    }

    auto lut = std::make_unique<Metal3dLUT>(device, kCubeSize);
    // The buffer was made with shared storage, so the CPU can read the GPU's results straight from
    // contents().
    lut->upload(static_cast<const float*>(cubeBuffer->contents()));
    return lut;
}

std::shared_ptr<MTLTexture> DataManagerMetal::HuevistaTexCO(std::uint64_t registryID,
                                                            const std::shared_ptr<camerapack::pack>& src,
                                                            const std::shared_ptr<camerapack::pack>& tgt,
                                                            unsigned srcID, unsigned tgtID) {
    // The key holds only the two ids, so a caller must pass the packs that belong to them. On a
    // hit the packs are not looked at and may be null.
    const std::string key = HuevistaTexKey(srcID, tgtID);
    if (auto* hit = static_cast<Metal3dLUT*>(find(registryID, key))) return hit->getTex();
    if (!src || !tgt) throw RS::Exception::INVALID_DATAexception("Camera pack missing for the camera match LUT!");
    std::unique_ptr<Metal3dLUT> lut = composeCameraMatch(registryID, *src, *tgt);
    std::shared_ptr<MTLTexture> texture = lut->getTex();
    // Reached only after the composition has succeeded; from here the map owns the LUT.
    objects.emplace(Key(registryID, key), lut.release());
    return texture;
}

void DataManagerMetal::HuevistaTexCI(std::uint64_t registryID, unsigned srcID, unsigned tgtID) {
    checkIn(registryID, HuevistaTexKey(srcID, tgtID));
}

std::shared_ptr<MTLTexture> DataManagerMetal::ViewLutTexCO(std::uint64_t registryID, unsigned id) {
    const std::string key = ViewLutKey(id);
    if (auto* hit = static_cast<Metal3dLUT*>(find(registryID, key))) return hit->getTex();

    const CameraIDMap* map = record_->cameraMap;
    // The default iterator stands in when there is no camera list; the next test checks map first
    // and so does not compare it.
    const auto entry = map ? map->find(id) : CameraIDMap::const_iterator();
    if (!map || entry == map->end() || !entry->second)
        throw RS::Exception::INVALID_DATAexception("Camera pack metadata was not found!");
    const auto* profile = static_cast<const CameraProfileInfo*>(entry->second);

    const std::string path = std::string(record_->viewLutDir) + "/" + profile->delog + ".tin";
    if (!FileExists(path.c_str()))
        throw RS::Exception::INVALID_DATAexception(format("View lut does not exist: %s", path.c_str()));
    DataManager* packs = record_->dataManager;
    if (!packs) throw RS::Exception::INVALID_DATAexception("Camera pack cache missing for the view LUT!");
    char err[1024] = {};
    // The scratch buffer belongs to the camera pack cache and is overwritten by each view LUT
    // miss, so the upload below has to happen before another read.
    if (DataManager::ReadTexture(path, packs->scratchBuffer(), err) != 0)
        throw RS::Exception::INVALID_DATAexception(
            format("Failed to load color texture data into system buffer:\n%s", err));

    auto lut = std::make_unique<Metal3dLUT>(deviceOf(registryID), kCubeSize);
    lut->upload(packs->scratchBuffer());
    std::shared_ptr<MTLTexture> texture = lut->getTex();
    objects.emplace(Key(registryID, key), lut.release());
    return texture;
}

void DataManagerMetal::ViewLutTexCI(std::uint64_t registryID, unsigned id) { checkIn(registryID, ViewLutKey(id)); }

MetalColorSpaceModel* DataManagerMetal::ColorSpaceModelCO(std::uint64_t registryID,
                                                          const std::shared_ptr<camerapack::pack>& pack, unsigned id) {
    const std::string key = ColorSpaceModelKey(id);
    auto* model = static_cast<MetalColorSpaceModel*>(find(registryID, key));
    if (!model) {
        if (!pack) throw RS::Exception::INVALID_DATAexception("Camera pack missing for the camera model!");
        auto made = std::make_unique<MetalColorSpaceModel>(deviceOf(registryID), pack);
        // The map gets the pointer while the unique_ptr still owns it, so an emplace that throws
        // does not leak the model. Ownership is let go on the next line.
        objects.emplace(Key(registryID, key), made.get());
        model = made.release();
    }
    // Runs for a hit and a fresh object alike, so every successful check-out needs its own
    // check-in.
    model->checkOut();
    return model;
}

void DataManagerMetal::ColorSpaceModelCI(std::uint64_t registryID, unsigned id) {
    checkIn(registryID, ColorSpaceModelKey(id));
}

MetalMatrix* DataManagerMetal::WhiteBalanceBufferCO(std::uint64_t registryID,
                                                    const std::shared_ptr<camerapack::pack>& pack, unsigned id,
                                                    float temperature, float tint) {
    const std::string key = WhiteBalanceKey(id, temperature, tint);
    auto* matrix = static_cast<MetalMatrix*>(find(registryID, key));
    if (!matrix) {
        if (!pack) throw RS::Exception::INVALID_DATAexception("Camera pack missing for the white balance!");
        // The matrix is computed from the exact values of the call that missed. Later calls whose
        // values truncate to the same key, such as 5600.02 after 5600.07, get that same matrix.
        colorscience::white_balance_model model(pack->gamut());
        model.set_kelvin(temperature);
        model.set_tint(tint);
        const math::matrix4<float> values = model.white_balance_matrix();
        auto made = std::make_unique<MetalMatrix>(deviceOf(registryID), values.m);
        objects.emplace(Key(registryID, key), made.get());
        matrix = made.release();
    }
    matrix->checkOut();
    return matrix;
}

void DataManagerMetal::WhiteBalanceBufferCI(std::uint64_t registryID, unsigned id, float temperature, float tint) {
    // The key is rebuilt from the values, so the check-in must pass the temperature and tint used
    // at check-out; a key that is not cached is ignored.
    checkIn(registryID, WhiteBalanceKey(id, temperature, tint));
}

void DataManagerMetal::Expire(std::uint64_t registryID) {
    const std::uint64_t now = RefCountedClock();
    // The gate opens strictly after the stored time: a pass at 5000 stores 6000, a call at 6000
    // returns at once and one at 6001 runs.
    if (now <= record_->nextExpiryTime) return;
    if (record_->dataManager) record_->dataManager->Expire();
    // Keys are copied out first, since erasing during the walk would invalidate the loop's
    // iterator. Objects of other registry ids stay until a pass is made for their own GPU.
    std::vector<Key> expired;
    for (const auto& [key, object] : objects)
        if (key.first == registryID && object->isExpired(RefCountedClock())) expired.push_back(key);
    for (const Key& key : expired) {
        auto hit = objects.find(key);
        delete hit->second;
        objects.erase(hit);
    }
    record_->nextExpiryTime = now + 1000;
}

// Ignores user counts, so model and matrix pointers handed out earlier dangle afterwards; their
// users must be finished first.
void DataManagerMetal::Cleanup() {
    for (auto& [key, object] : objects) delete object;
    // Emptying the map keeps the destructor's own Cleanup from deleting the objects a second time
    // after an explicit call.
    objects.clear();
}

}  // namespace DataManager
