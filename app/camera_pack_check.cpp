/*
 * Works out the state of one camera profile's pack: an unknown profile or a pack not found on disk
 * leaves the default state, while a pack on disk counts as damaged until the loader has verified
 * its file.
 */
#include "app/camera_pack_check.h"

#include <exception>
#include <filesystem>

#include "app/global_data.h"
#include "camera_profiles/camera_pack_loader.h"
#include "camera_profiles/camera_records.h"
#include "camera_profiles/plugin_reg_funcs.h"

CameraPackCheck CheckCameraPack(GlobalData* record, int profileID) {
    CameraPackCheck check;
    if (record == nullptr || record->cameraMap == nullptr) return check;
    const auto found = record->cameraMap->find(static_cast<std::uint32_t>(profileID));
    if (found == record->cameraMap->end() || found->second == nullptr) return check;
    const auto* profile = static_cast<const CameraProfileInfo*>(found->second);
    check.path = PackFilePath(record->profilesDir, *profile);
    if (!PluginRegFuncs::profileInFilesystem(record, profileID)) return check;

    // Set ahead of the checks, so each early return below reports damaged with its reason;
    // installed needs a verify that does not throw.
    check.state = CameraPackState::damaged;
    std::error_code error;
    if (!std::filesystem::is_regular_file(check.path, error)) {
        check.reason = "it is not a regular file";
        return check;
    }
    try {
        camerapack::loader().verify(check.path);
    } catch (const std::exception& failure) {
        check.reason = failure.what();
        return check;
    }
    check.state = CameraPackState::installed;
    return check;
}
