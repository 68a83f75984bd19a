#pragma once
// Installs camera profile packs into the profiles folder from a local pack source folder laid out
// like it (<source>/<pack>/<pack>.pack). Each pack is copied into a temporary file beside its
// destination, verified there with the pack reader (checksum) and only then renamed into place,
// so a damaged or half-written pack never appears under its final name.

#include <string>

#include "global_record/camera_records.h"

namespace hvutilities {

enum ExitCode : int {
    kInstalled = 0,
    kBadRequest = 2,   // usage, unreadable camera list or unknown profile id
    kPackMissing = 3,  // the pack is not in the pack source folder
    kPackDamaged = 4,  // the pack fails the reader's checks
    kWriteFailed = 5,  // the profiles folder cannot be written
};

struct InstallResult {
    ExitCode code;
    std::string message;
};

// Installs the pack of `record` from `sourceDir` into `profilesDir`.
InstallResult InstallPack(const CameraProfileInfo& record, const std::string& sourceDir,
                          const std::string& profilesDir);

}  // namespace hvutilities
