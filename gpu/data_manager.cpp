/*
 * Keeps camera packs loaded from disk in a map keyed by a text made from the profile id, and owns
 * the cache objects through raw pointers. A check-out that misses goes from the camera record to a
 * file path to a new object, which stays in the map after check-in until Expire or Cleanup deletes
 * it.
 */
#include "gpu/data_manager.h"

#include <cstdio>
#include <exception>
#include <new>
#include <vector>

#include "global_record/camera_records.h"
#include "global_record/rs_exception.h"
#include "gpu/camera_pack_cache_obj.h"
#include "resources/file_functions.h"
#include "resources/lut_files.h"

namespace DataManager {

namespace {

std::string packKey(unsigned id) {
    char key[1024];
    std::snprintf(key, sizeof key, "CAMERA_PACK_%u", id);
    return key;
}

}  // namespace

DataManager::DataManager(const GlobalData* record) : record_(record) {}

DataManager::~DataManager() { Cleanup(); }

std::shared_ptr<camerapack::pack> DataManager::CameraPackCO(unsigned id) {
    const std::string key = packKey(id);
    if (auto hit = packs.find(key); hit != packs.end()) return hit->second->getCameraPack();

    const CameraIDMap* map = record_ ? record_->cameraMap : nullptr;
    // The default iterator only fills in for a null map; the test below looks at map first, so it
    // is not compared in that case.
    const auto entry = map ? map->find(id) : CameraIDMap::const_iterator();
    if (!map || entry == map->end() || !entry->second)
        throw RS::Exception::INVALID_DATAexception("Camera pack metadata was not found!");
    const auto* profile = static_cast<const CameraProfileInfo*>(entry->second);

    const std::string path = PackFilePath(record_->profilesDir, *profile);
    if (!FileExists(path.c_str())) throw RS::Exception::INVALID_DATAexception("Camera pack was not found: " + path);

    CameraPackCacheObj* object = nullptr;
    try {
        object = new CameraPackCacheObj(path);
    } catch (const std::exception& e) {
        // A pack that did not load is not cached: the next check-out reads the file again.
        throw RS::Exception::INVALID_DATAexception(std::string("Camera pack did not load: ") + e.what());
    }
    // Ownership passes to the map here, after the load has succeeded.
    packs.emplace(key, object);
    return object->getCameraPack();
}

void DataManager::CameraPackCI(unsigned id) {
    if (auto hit = packs.find(packKey(id)); hit != packs.end()) hit->second->checkIn();
}

void DataManager::Expire() {
    std::vector<std::string> expired;
    // Keys are gathered first because erasing an entry inside this loop would invalidate the
    // loop's own iterator.
    for (const auto& [key, object] : packs)
        if (object->isExpired(RefCountedClock())) expired.push_back(key);
    for (const std::string& key : expired) {
        auto hit = packs.find(key);
        delete hit->second;
        packs.erase(hit);
    }
}

void DataManager::Cleanup() {
    for (auto& [key, object] : packs) delete object;
    packs.clear();
}

int DataManager::ReadTexture(const std::string& path, float* out, char* err) {
    return ReadViewLutFile(path.c_str(), out, err);
}

}  // namespace DataManager
