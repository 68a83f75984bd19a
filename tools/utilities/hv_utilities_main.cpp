// HVUtilities: the utility tool the profile downloader runs.
//
//   HVUtilities DOWNLOAD <profile id> [<profile id>] <description>
//
// There is no network here: the packs are installed from a local pack source folder, the setting
// HUEVISTA_PACK_SOURCE (default: the data folder's "PackSource"), into the data folder's
// "HVProfiles". The data folder is the one the effect uses (HUEVISTA_SUPPORT_DIR/Huevista).
// Exit status 0 when every requested pack was installed; otherwise non-zero with a message.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera_profiles/camera_list.h"
#include "platform/system/paths.h"
#include "platform/system/standard_streams.h"
#include "tools/utilities/pack_installer.h"

namespace {

using namespace hvutilities;

constexpr const char* kUsage = "usage: HVUtilities DOWNLOAD <profile id> [<profile id>] <description>";
constexpr const char* kHelp =
    "\n"
    "Installs the camera packs of one or two profile ids of the camera list (as huevista cameras\n"
    "lists them) from the pack source folder, HUEVISTA_PACK_SOURCE (default: the data folder's\n"
    "\"PackSource\"), into the data folder's \"HVProfiles\", each checked against its checksum\n"
    "first. The data folder is HUEVISTA_SUPPORT_DIR/Huevista. The description, the last word, is\n"
    "printed as what is being installed.\n"
    "\n"
    "example: HVUtilities DOWNLOAD 12 \"Model - Profile\"\n";

bool parse_id(const std::string& text, std::uint32_t& id) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    id = static_cast<std::uint32_t>(std::stoul(text));
    return true;
}

std::string pack_source_folder() {
    const char* setting = std::getenv("HUEVISTA_PACK_SOURCE");
    return setting != nullptr && *setting != '\0' ? std::string(setting) : DataFolderPath() + "/PackSource";
}

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "HVUtilities: %s\n", message.c_str());
    return code;
}

int download(const std::vector<std::string>& ids, const std::string& description) {
    const std::string data = DataFolderPath();
    std::string list;
    if (!FindLatestCameraList(data + "/Resources", list))
        return fail(kBadRequest, "No camera list in " + data + "/Resources.");
    CameraRecordList records;
    CameraIDMap map;
    CameraIDList order;
    const int parsed = ParseCameras(list.c_str(), &records, &map, &order);
    int status = kInstalled;
    if (parsed != 0) {
        status = fail(kBadRequest, "Cannot read the camera list " + list + ".");
    } else {
        std::printf("HVUtilities: installing %s\n", description.c_str());
        for (const std::string& text : ids) {
            std::uint32_t id = 0;
            const auto found = parse_id(text, id) ? map.find(id) : map.end();
            if (found == map.end()) {
                status = fail(kBadRequest,
                              "Unknown profile id \"" + text + "\": it is not in the camera list " + list + ".");
                break;
            }
            const InstallResult result = InstallPack(*static_cast<const CameraProfileInfo*>(found->second),
                                                     pack_source_folder(), data + "/HVProfiles");
            if (result.code != kInstalled) {
                status = fail(result.code, result.message);
                break;
            }
            std::printf("HVUtilities: %s\n", result.message.c_str());
        }
    }
    CleanupCameras(&records, &map, &order);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (!OpenClosedStandardStreams()) return kBadRequest;
    const std::vector<std::string> words(argv + 1, argv + argc);
    // Only the first word asks for help: the description at the end is free text.
    if (!words.empty() && (words[0] == "--help" || words[0] == "-h")) {
        std::printf("%s\n%s", kUsage, kHelp);
        return kInstalled;
    }
    if (words.size() < 3 || words.size() > 4 || words[0] != "DOWNLOAD") return fail(kBadRequest, kUsage);
    return download(std::vector<std::string>(words.begin() + 1, words.end() - 1), words.back());
}
