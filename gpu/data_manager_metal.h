#pragma once
// The GPU object cache: per GPU (registry id), the camera-match 3D LUT of a source and target
// profile, the view LUT of a profile, the colour-space model of a profile and the white-balance
// matrix of a profile, temperature and tint. Each check-out (CO) builds the object on a miss and
// counts a user; each check-in (CI) uncounts it; Expire drops what has been idle for more than a
// second. Every member runs under the global record's render lock; the cache has no lock of its own.
// A failed check-out throws (RS::Exception::MetalException or INVALID_DATAexception) and leaves the
// cache as it was.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "camera_profiles/camera_pack.h"
#include "global_record/global_data.h"
#include "gpu/metal_resources.h"

namespace DataManager {

class DataManagerMetal {
public:
    // `record` supplies the view LUT folder, the camera list, the camera pack cache (its view LUT
    // reader, scratch buffer and expiry) and the process-wide expiry gate nextExpiryTime.
    explicit DataManagerMetal(GlobalData* record);
    ~DataManagerMetal();
    DataManagerMetal(const DataManagerMetal&) = delete;
    DataManagerMetal& operator=(const DataManagerMetal&) = delete;

    // The camera-match LUT of src (forward LUT) then tgt (reverse LUT), composed on the GPU on a
    // miss with a command queue of its own from the GPU's pool.
    std::shared_ptr<MTLTexture> HuevistaTexCO(std::uint64_t registryID, const std::shared_ptr<camerapack::pack>& src,
                                              const std::shared_ptr<camerapack::pack>& tgt, unsigned srcID,
                                              unsigned tgtID);
    void HuevistaTexCI(std::uint64_t registryID, unsigned srcID, unsigned tgtID);

    // The view LUT of profile `id`, read from the view LUT folder on a miss.
    std::shared_ptr<MTLTexture> ViewLutTexCO(std::uint64_t registryID, unsigned id);
    void ViewLutTexCI(std::uint64_t registryID, unsigned id);

    MetalColorSpaceModel* ColorSpaceModelCO(std::uint64_t registryID, const std::shared_ptr<camerapack::pack>& pack,
                                            unsigned id);
    void ColorSpaceModelCI(std::uint64_t registryID, unsigned id);

    // Cached per 0.1 of temperature and 0.01 of tint (see WhiteBalanceKey).
    MetalMatrix* WhiteBalanceBufferCO(std::uint64_t registryID, const std::shared_ptr<camerapack::pack>& pack,
                                      unsigned id, float temperature, float tint);
    void WhiteBalanceBufferCI(std::uint64_t registryID, unsigned id, float temperature, float tint);

    // The expiry pass, at most once a second for the whole process (any GPU): runs the camera pack
    // cache's expiry, then drops this GPU's objects checked in more than 1000 ms ago.
    void Expire(std::uint64_t registryID);
    // Drops every object, in use or not.
    void Cleanup();

    // The key texts.
    static std::string HuevistaTexKey(unsigned srcID, unsigned tgtID);
    static std::string ViewLutKey(unsigned id);
    static std::string ColorSpaceModelKey(unsigned id);
    // "TEMP_TINT_<id>_<temperature x 10>_<tint x 100>", each product in single precision,
    // truncated toward zero.
    static std::string WhiteBalanceKey(unsigned id, float temperature, float tint);

    // Objects now cached (for tests and diagnostics).
    std::size_t cachedObjectCount() const { return objects.size(); }

private:
    using Key = std::pair<std::uint64_t, std::string>;

    RefCountedMemObject* find(std::uint64_t registryID, const std::string& key);
    void checkIn(std::uint64_t registryID, const std::string& key);
    std::unique_ptr<Metal3dLUT> composeCameraMatch(std::uint64_t registryID, const camerapack::pack& src,
                                                   const camerapack::pack& tgt);

    GlobalData* record_;
    std::map<Key, RefCountedMemObject*> objects;
};

}  // namespace DataManager
