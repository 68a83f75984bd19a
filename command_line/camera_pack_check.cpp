/*
 * Decides whether a camera profile's pack file is there and loads, by a lookup in the record, a
 * probe that opens the file and a full verification.
 */
#include "command_line/camera_pack_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "camera_profiles/camera_pack_loader.h"
#include "camera_profiles/plugin_reg_funcs.h"
#include "global_record/camera_records.h"
#include "global_record/global_data.h"
#include "resources/file_functions.h"

CameraPackCheck CheckCameraPack(GlobalData* record, int profileID) {
    CameraPackCheck check;
    if (record == nullptr || record->cameraMap == nullptr) return check;
    const auto found = record->cameraMap->find(static_cast<std::uint32_t>(profileID));
    if (found == record->cameraMap->end() || found->second == nullptr) return check;
    const auto* profile = static_cast<const CameraProfileInfo*>(found->second);
    check.path = PackFilePath(record->profilesDir, *profile);
    if (!PluginRegFuncs::profileInFilesystem(record, profileID)) return check;

    // Set before the probe, so each failing return below only adds a reason; installed is set once
    // verify has returned.
    check.state = CameraPackState::damaged;
    // A pack that is there but cannot be opened says why (as "Permission denied"), rather than
    // what the pack reader makes of a file it cannot open.
    const int fd = hv::files::open_regular_file(check.path.c_str());
    if (fd < 0) {
        // errno is read at once, before another library call can change it.
        check.reason = errno == EISDIR || errno == EINVAL ? "it is not a regular file" : std::strerror(errno);
        return check;
    }
    ::close(fd);
    try {
        camerapack::loader().verify(check.path);
    } catch (const std::exception& failure) {
        // The exception ends here as a text. FormatCameraTable runs this function on helper
        // threads, where one that escaped would end the program.
        check.reason = failure.what();
        return check;
    }
    check.state = CameraPackState::installed;
    return check;
}
