#pragma once
// The parsed camera list: one fixed-size record per profile and the three containers that the
// global record owns.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Per manufacturer (name, model list); a model list holds (model name, profile list); a profile
// list holds (profile name, CameraProfileInfo*). The nested lists and records are owned through
// these pointers and freed by CleanupCameras.
using CameraRecordList = std::vector<std::pair<std::string, void*>>;
// Profile id to its record (borrowed from the record list).
using CameraIDMap = std::map<std::uint32_t, void*>;
// Every profile id in file order.
using CameraIDList = std::vector<std::uint32_t>;

inline constexpr std::size_t kCameraTextSize = 64;   // text fields: at most 63 bytes + NUL
inline constexpr std::size_t kCameraPackSize = 128;  // pack: at most 127 bytes + NUL

struct CameraProfileInfo {
    char manufacturer[kCameraTextSize]{};
    char model[kCameraTextSize]{};
    char model_id[kCameraTextSize]{};
    char profile_name[kCameraTextSize]{};
    char pack[kCameraPackSize]{};   // name of the pack's folder and file in the profiles folder
    char delog[kCameraTextSize]{};  // view LUT file name without ".tin"; empty when absent
    std::int32_t id = 0;
    char range[kCameraTextSize]{};  // "Full" or "Limited"
    // 1 when the pack file is present; written by the downloader's presence check while other
    // threads read it.
    std::atomic<std::int32_t> in_filesystem{0};
};

// The profile's pack file: "<profiles folder>/<pack>/<pack>.pack".
inline std::string PackFilePath(const char* profilesDir, const CameraProfileInfo& profile) {
    return std::string(profilesDir) + "/" + profile.pack + "/" + profile.pack + ".pack";
}
