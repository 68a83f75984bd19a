// Any text as a camera list: parsed, mapped and freed without overrunning a record field.

#include <cstring>
#include <string>

#include "camera_profiles/camera_list.h"
#include "fuzz/support/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CameraRecordList records;
    CameraIDMap map;
    CameraIDList ids;
    const std::string path = hvfuzz::as_file(data, size);
    if (ParseCameras(path.c_str(), &records, &map, &ids) == 0) {
        for (const auto& [id, record] : map) {
            const auto* info = static_cast<const CameraProfileInfo*>(record);
            if (std::strlen(info->pack) >= sizeof info->pack || info->pack[0] == '.' || std::strchr(info->pack, '/'))
                __builtin_trap();
        }
    }
    CleanupCameras(&records, &map, &ids);
    return 0;
}
