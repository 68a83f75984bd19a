#pragma once
// A global record for the cache tests: a temporary data folder with camera packs and view LUTs,
// a camera list map, the camera pack cache and a fake clock.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "global_record/camera_records.h"
#include "global_record/global_data.h"
#include "gpu/data_manager.h"
#include "resources/scrambled_container.h"
#include "tests/gpu/fake_clock.h"
#include "tests/gpu/pack_files.h"
#include "tests/support/temp_dir.h"

class PackCacheFixture {
public:
    PackCacheFixture() : folder_(temp_.path().string()) {
        std::filesystem::create_directories(folder_ + "/HVProfiles");
        std::filesystem::create_directories(folder_ + "/Resources/ViewLUTs");
        std::snprintf(record.profilesDir, sizeof record.profilesDir, "%s/HVProfiles", folder_.c_str());
        std::snprintf(record.viewLutDir, sizeof record.viewLutDir, "%s/Resources/ViewLUTs", folder_.c_str());
        record.cameraMap = &map_;
        pthread_mutex_init(&record.renderLock, nullptr);
        record.dataManager = new DataManager::DataManager(&record);
    }
    ~PackCacheFixture() {
        delete record.dataManager;
        pthread_mutex_destroy(&record.renderLock);
    }
    PackCacheFixture(const PackCacheFixture&) = delete;
    PackCacheFixture& operator=(const PackCacheFixture&) = delete;

    // A camera list record for `id`; `pack` and `delog` name its files.
    CameraProfileInfo& addProfile(unsigned id, const std::string& pack, const std::string& delog = "") {
        auto profile = std::make_unique<CameraProfileInfo>();
        std::snprintf(profile->pack, sizeof profile->pack, "%s", pack.c_str());
        std::snprintf(profile->delog, sizeof profile->delog, "%s", delog.c_str());
        profile->id = static_cast<std::int32_t>(id);
        map_[id] = profile.get();
        profiles_.push_back(std::move(profile));
        return *profiles_.back();
    }
    std::string packPath(const std::string& pack) const {
        return folder_ + "/HVProfiles/" + pack + "/" + pack + ".pack";
    }
    // Adds the record and writes its pack file.
    camerapack::pack addPack(unsigned id, const std::string& pack, const pack_files::Contents& contents = {},
                             const std::string& delog = "") {
        addProfile(id, pack, delog);
        std::filesystem::create_directories(folder_ + "/HVProfiles/" + pack);
        return pack_files::write(packPath(pack), contents);
    }
    std::string viewLutPath(const std::string& delog) const {
        return folder_ + "/Resources/ViewLUTs/" + delog + ".tin";
    }
    // A scrambled view LUT of `floats` RGB floats (64^3 x 3 for a whole one), value f(index).
    void writeViewLut(const std::string& delog, std::size_t floats, float (*f)(std::size_t)) {
        std::vector<float> payload(floats);
        for (std::size_t i = 0; i < floats; ++i) payload[i] = f(i);
        char err[1024];
        ASSERT_EQ(ScrambleDataToFile(viewLutPath(delog).c_str(), reinterpret_cast<unsigned char*>(payload.data()),
                                     payload.size() * sizeof(float), err),
                  0)
            << err;
    }

    GlobalData record;
    FakeClock clock;

private:
    hvtest::TempDir temp_;
    std::string folder_;
    CameraIDMap map_;
    std::vector<std::unique_ptr<CameraProfileInfo>> profiles_;
};
