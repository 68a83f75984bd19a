#pragma once
// A camera pack in the camera pack cache: the pack loaded from its file, shared by reference count
// with every render and picker that checked it out.

#include <memory>
#include <string>

#include "camera_profiles/camera_pack.h"
#include "gpu/ref_counted_mem_object.h"

class CameraPackCacheObj final : public RefCountedMemObject {
public:
    // Loads and verifies the pack file; the loader's exceptions pass out unchanged.
    explicit CameraPackCacheObj(const std::string& path);
    ~CameraPackCacheObj() override = default;

    // Check-out: a new user, and a copy of the shared pack.
    std::shared_ptr<camerapack::pack> getCameraPack() {
        checkOut();
        return pack;
    }

    std::shared_ptr<camerapack::pack> pack;
};
