#pragma once
// The profile downloader: runs the utility tool on a detached thread to fetch missing camera
// profile packs, one download at a time, then tells the window whether any requested pack is
// still missing.

#include <chrono>
#include <string>
#include <vector>

struct GlobalData;

// Where the failure message of the utility tool sends the user.
inline constexpr const char* kSupportContact = "support@huevista.example";

// The download command's first word and the description of a two-profile download.
inline constexpr const char* kDownloadCommand = "DOWNLOAD";
inline constexpr const char* kMultipleProfilesDescription = "Mutiple Profiles";

class PluginRegFuncs {
public:
    // Starts the download of the source and/or target profile (an id below 2 needs nothing) and
    // returns at once. Ignored while a download runs. Both below 2: the download button is hidden
    // at once. A single id missing from the camera list starts nothing. When the thread cannot be
    // started, the busy flag is cleared and the thread error (std::system_error) is rethrown.
    static void LaunchDownloader(GlobalData* data, int source, int target);

    // Runs the utility tool with the words of `command`, each passed unchanged as one argument,
    // and waits for it. Throws std::runtime_error "Failed to execute utility application. err = N.
    // \nPlease contact ..." when the tool cannot be run or ends with a non-zero status (N is -1
    // when no child could be made, 127 when the tool could not be executed, 128 + the signal
    // number when a signal ended it).
    static void LaunchUtilityApp(GlobalData* data, const std::vector<std::string>& command);

    // Whether the pack file profilesDir/pack/pack.pack of the profile exists (any file type);
    // stored in the record's in_filesystem. False, storing nothing, for an id not in the list.
    static bool profileInFilesystem(GlobalData* data, int profileID);

    // Waits until the download thread, if one runs, has ended, at most `timeout`; whether none
    // runs any more. The teardown calls it before it frees the global record, which the thread
    // reads (the camera map, the paths) and writes (the busy flag) up to its last step.
    static bool WaitForDownload(std::chrono::milliseconds timeout);

    // The body of the download thread (run synchronously by tests).
    static void ProfileDownloadThreadMain(GlobalData* data, std::string ids, std::string description, int source,
                                          int target);
};

// Runs the program at `path` with `arguments` without a shell and returns its exit status (see
// RunProgramAndWait).
int __system(const char* path, const std::vector<std::string>& arguments);
