/*
 * Loads the pack during construction, so a loader that throws leaves no object behind.
 */
#include "gpu/camera_pack_cache_obj.h"

#include "camera_profiles/camera_pack_loader.h"

CameraPackCacheObj::CameraPackCacheObj(const std::string& path) : RefCountedMemObject(kCameraPackExpiryDelay) {
    camerapack::loader loader;
    pack = std::make_shared<camerapack::pack>(loader.load(path));
}
