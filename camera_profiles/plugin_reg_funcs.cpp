/*
 * Fetches camera profile packs by running an external tool on a background thread, then shows or
 * hides the download button by what is on disk. A launch turns the requested ids into tool
 * arguments, claims utilityBusy and hands the work to a counted thread. That thread runs the tool,
 * looks for the packs and gives the flag back as it leaves. It works through the raw GlobalData
 * pointer throughout, so the record must stay alive until WaitForDownload has returned true.
 */
#include "camera_profiles/plugin_reg_funcs.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "global_record/camera_records.h"
#include "global_record/global_data.h"
#include "global_record/popup_controller_interface.h"
#include "platform/log/shr_log.h"
#include "platform/system/detached_threads.h"
#include "platform/system/run_program.h"

namespace {

const CameraProfileInfo* find_profile(const GlobalData* data, int id) {
    if (data->cameraMap == nullptr) return nullptr;
    const auto found = data->cameraMap->find(static_cast<std::uint32_t>(id));
    return found == data->cameraMap->end() ? nullptr : static_cast<const CameraProfileInfo*>(found->second);
}

void update_download_button(GlobalData* data, bool show) {
    // The pointer is loaded once, so the null test and the call use the same value even if another
    // thread changes it in between.
    if (const auto controller = data->controller.load()) controller->updateDownloadButton(show);
}

// Clears the busy flag when the download thread ends, however it ends.
struct BusyFlagRelease {
    GlobalData* data;
    ~BusyFlagRelease() { data->utilityBusy.store(0); }
};

// The download threads still running. Made once and never destroyed: a thread may end while the
// process exits.
DetachedThreads& downloadThreads() {
    static DetachedThreads* threads = new DetachedThreads();
    return *threads;
}

}  // namespace

int __system(const char* path, const std::vector<std::string>& arguments) { return RunProgramAndWait(path, arguments); }

void PluginRegFuncs::LaunchDownloader(GlobalData* data, int source, int target) {
    // A cheap early exit that claims nothing; two callers may both get past it, and the exchange
    // further down decides between them.
    if (data->utilityBusy.load() != 0) return;
    if (source < 2 && target < 2) {
        update_download_button(data, false);
        return;
    }
    std::string ids;
    std::string description;
    if (source >= 2 && target >= 2) {
        ids = std::to_string(source) + " " + std::to_string(target);
        description = kMultipleProfilesDescription;
    } else {
        // Exactly one id is 2 or more here: source 0 and target 7 give id 7 and the single word
        // "7".
        const int id = source >= 2 ? source : target;
        const CameraProfileInfo* record = find_profile(data, id);
        if (record == nullptr) return;
        ids = std::to_string(id);
        description = std::string(record->model) + " - " + record->profile_name;
    }
    std::uint8_t idle = 0;
    // Only the caller that changes 0 to 1 goes on. The flag is claimed after the record lookup, so
    // the early return for an unknown id has nothing to undo.
    if (!data->utilityBusy.compare_exchange_strong(idle, 1)) return;
    try {
        // Counted until the thread's last use of the record.
        downloadThreads().start(
            [data, ids = std::move(ids), description = std::move(description), source, target]() mutable {
                ProfileDownloadThreadMain(data, std::move(ids), std::move(description), source, target);
            });
    } catch (...) {
        // No thread body ran, so no BusyFlagRelease exists to clear the flag; left at 1 it would
        // block later downloads.
        data->utilityBusy.store(0);
        throw;
    }
}

bool PluginRegFuncs::WaitForDownload(std::chrono::milliseconds timeout) {
    // Waits on the thread count rather than on utilityBusy, because the flag drops to 0 while the
    // thread is still finishing.
    return downloadThreads().waitForAll(timeout);
}

void PluginRegFuncs::ProfileDownloadThreadMain(GlobalData* data, std::string ids, std::string description, int source,
                                               int target) {
    // Declared before the try block so that it is destroyed last: the flag is cleared only after
    // the button update or the logging of an error.
    const BusyFlagRelease release{data};
    try {
        std::vector<std::string> command{kDownloadCommand};
        std::istringstream words(ids);
        // Ids "5 12" become two separate arguments, while the description is pushed whole and
        // stays one argument despite its spaces.
        for (std::string id; words >> id;) command.push_back(id);
        command.push_back(description);
        // A failing tool throws here, which skips the disk check and leaves the button as it was.
        LaunchUtilityApp(data, command);

        bool all_present;
        if (source >= 2) {
            all_present = profileInFilesystem(data, source);
            if (all_present && target >= 2) all_present = profileInFilesystem(data, target);
        } else {
            all_present = profileInFilesystem(data, target);
        }
        update_download_button(data, !all_present);
    } catch (const std::exception& error) {
        shrLog("Error while running downloader: %s\n", error.what());
    } catch (...) {
        shrLog("Error while running downloader: %s\n", "unknown error");
    }
}

void PluginRegFuncs::LaunchUtilityApp(GlobalData* data, const std::vector<std::string>& command) {
    const int status = __system(data->utilityToolPath, command);
    if (status != 0) {
        throw std::runtime_error("Failed to execute utility application. err = " + std::to_string(status) +
                                 ".\nPlease contact " + kSupportContact);
    }
}

bool PluginRegFuncs::profileInFilesystem(GlobalData* data, int profileID) {
    if (data->cameraMap == nullptr) return false;
    const auto found = data->cameraMap->find(static_cast<std::uint32_t>(profileID));
    if (found == data->cameraMap->end()) return false;
    auto* record = static_cast<CameraProfileInfo*>(found->second);
    const std::string path = PackFilePath(data->profilesDir, *record);
    // With an error_code the query reports failure without throwing; a path that cannot be
    // examined counts as absent.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    const bool present = !error && status.type() != std::filesystem::file_type::none &&
                         status.type() != std::filesystem::file_type::not_found;
    record->in_filesystem.store(present ? 1 : 0);
    return present;
}
