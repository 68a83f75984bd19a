// The start-up that builds the process's global record, in its fixed order, and the teardown
// that frees it at process exit.

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/huevista_startup.h"
#include "camera_profiles/camera_list.h"
#include "camera_profiles/plugin_reg_funcs.h"
#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "global_record/log_rotation.h"
#include "global_record/ns_bitmap_image_rep.h"
#include "global_record/popup_controller_factory.h"
#include "global_record/rs_exception.h"
#include "gpu/data_manager.h"
#include "gpu/data_manager_metal.h"
#include "platform/log/shr_log.h"
#include "platform/system/paths.h"
#include "resources/file_functions.h"
#include "resources/rs_bitmap.h"
#include "state_record/huevista_version.h"

namespace {

// The version as the start-up logs it: 1.22.
constexpr double kLoggedVersion =
    kHuevistaVersion.major + kHuevistaVersion.minor / 10.0 + kHuevistaVersion.build / 100.0;
// How long the teardown waits for a profile download to end.
constexpr std::chrono::seconds kDownloadWaitAtTeardown{10};

struct HSLImageFile {
    const char* name;
    int width;
    int height;
};

constexpr HSLImageFile kHSLImageFiles[kHSLImageCount] = {
    {"cp.bin", 40, 62}, {"dh.bin", 64, 64}, {"ds.bin", 64, 64}, {"dl.bin", 64, 64},
    {"lh.bin", 64, 64}, {"ls.bin", 64, 64}, {"ll.bin", 64, 64},
};

// This run's log: the log folder and the run log name of the start time. Empty when the path
// would not fit the 259 characters of a path field; the log then goes to standard output only.
std::string RunLogPath(const std::tm& start) {
    std::string path = LogFolderPath() + RunLogFileName(start);
    if (path.size() >= kGlobalPathSize) return {};
    return path;
}

// Loads a "TAVO" bitmap of the resources folder in RGB order, alpha last.
RSBitmap* LoadBitmap(const GlobalData* record, const char* name) {
    const std::string path = std::string(record->resourcesDir) + "/" + name + ".bin";
    char message[1024] = {};
    bool ok = false;
    RSBitmap* bitmap = new (std::nothrow) RSBitmap(ok, message, path, false, RSBitmapPixelOrderRGB, false);
    if (bitmap == nullptr) throw RS::Exception::MEMORYexception("Failed to allocate memory!");
    if (!ok) {
        delete bitmap;
        message[sizeof message - 1] = '\0';
        char text[1100];
        std::snprintf(text, sizeof text, "Failed to read bitmap!\n%s\n", message);
        throw RS::Exception::INVALID_DATAexception(text);
    }
    return bitmap;
}

void DestroyLocks(GlobalData* record, int count) {
    pthread_mutex_t* locks[] = {&record->renderLock, &record->histogramLock, &record->guiLock};
    for (int i = 0; i < count && i < 3; ++i) pthread_mutex_destroy(locks[i]);
}

}  // namespace

void FreeGlobalRecord(GlobalData* record, int locksInitialised) {
    if (record == nullptr) return;
    record->controller.store(nullptr);
    DestroyLocks(record, locksInitialised);
    delete record->bitmapCp1;
    record->bitmapCp1 = nullptr;
    delete record->bitmapCpc;
    record->bitmapCpc = nullptr;
    for (auto& image : record->hslImages) image.reset();
    delete record->dataManager;
    record->dataManager = nullptr;
    delete record->gpuCache;
    record->gpuCache = nullptr;
    if (record->cameraRecords && record->cameraMap && record->cameraIDs)
        CleanupCameras(record->cameraRecords, record->cameraMap, record->cameraIDs);
    delete record->cameraRecords;
    delete record->cameraMap;
    delete record->cameraIDs;
    delete record;
}

void GDHuevista::findLatestCameraXML(GlobalData* record) {
    std::string path;
    if (!FindLatestCameraList(record->resourcesDir, path) || path.size() >= kGlobalPathSize)
        throw RS::Exception::FILESYSTEMexception("Failed to find camera xml file!");
    std::memcpy(record->cameraListPath, path.c_str(), path.size() + 1);
}

void GDHuevista::readHSLBitmap(int index, const char* name, int width, int height) {
    if (_data == nullptr || index < 0 || index >= kHSLImageCount) return;
    auto image = std::make_shared<NSBitmapImageRep>(width, height);
    char path[kGlobalPathSize * 2];
    std::snprintf(path, sizeof path, "%s/%s", _data->resourcesDir, name);
    // Reads at most the image's bytes, and only from a regular file (a pipe under the name would
    // hold start-up for ever); what the file lacks stays transparent.
    const unsigned long long wanted = image->byteCount();
    unsigned long long read = 0;
    if (const int fd = hv::files::open_regular_file(path); fd >= 0) {
        read = hv::files::read_fully(fd, image->bitmapData(), wanted);
        ::close(fd);
    }
    if (read < wanted) shrLog("Window image %s is missing or truncated!\n", path);
    _data->hslImages[index] = std::move(image);
}

bool GDHuevista::init() {
    // 2. This run's log, named with the local start time.
    const std::time_t now = std::time(nullptr);
    std::tm start{};
    localtime_r(&now, &start);
    const std::string logFolder = LogFolderPath();
    // The system expects an installer to have made the log folder and never makes it itself
    // (without it the log goes to standard output only). No installer runs on Linux, so the
    // start-up makes it in the installer's place. A folder that cannot be used is said once, and
    // neither logged into nor rotated.
    const std::string unusable = MakeUserFolder(logFolder);
    const std::string logPath = unusable.empty() ? RunLogPath(start) : std::string();
    shrSetLogFileName(logPath.c_str());
    shrLog("Huevista VEVE %f\n", kLoggedVersion);
    if (!unusable.empty())
        shrLog("No log file is kept: the log folder %s cannot be used: %s\n", logFolder.c_str(), unusable.c_str());

    // 3. The record.
    GlobalData* record = new (std::nothrow) GlobalData();
    if (record == nullptr) {
        shrLog("Failed to allocate global memory!\n");
        return false;
    }
    _data = record;
    int locksInitialised = 0;
    auto fail = [&] {
        _data = nullptr;
        FreeGlobalRecord(record, locksInitialised);
        return false;
    };

    try {
        // 4. Log rotation of earlier runs, on a detached thread.
        if (unusable.empty()) rotate_logs(logFolder, logPath);

        // 5. Data folder paths.
        if (!WriteDataFolderPaths(record))
            throw RS::Exception::FILESYSTEMexception("Data folder path is too long: " + DataFolderPath());

        // 6. The newest camera list.
        findLatestCameraXML(record);

        // 7, 8. The two bitmap resources.
        record->bitmapCp1 = LoadBitmap(record, "cp1");
        record->bitmapCpc = LoadBitmap(record, "cpc");

        // 9. The raw window images.
        for (int i = 0; i < kHSLImageCount; ++i)
            readHSLBitmap(i, kHSLImageFiles[i].name, kHSLImageFiles[i].width, kHSLImageFiles[i].height);

        // 10.
        record->utilityBusy.store(0);

        // 11. The camera containers.
        record->cameraRecords = new (std::nothrow) CameraRecordList();
        record->cameraMap = new (std::nothrow) CameraIDMap();
        record->cameraIDs = new (std::nothrow) CameraIDList();
        if (!record->cameraRecords || !record->cameraMap || !record->cameraIDs) {
            shrLog("Failed to allocate memory!\n");
            return fail();
        }

        // 12. The camera list.
        if (ParseCameras(record->cameraListPath, record->cameraRecords, record->cameraMap, record->cameraIDs) != 0) {
            shrLog("Failed to parse camera list!\n");
            return fail();
        }

        // 13. The three mutexes.
        static const char* const kLockFailures[] = {
            "Failed to initialise render critical section!\n",
            "Failed to initialise histogram critical section!\n",
            "Failed to initialise gui critical section!\n",
        };
        pthread_mutex_t* locks[] = {&record->renderLock, &record->histogramLock, &record->guiLock};
        for (int i = 0; i < 3; ++i) {
            if (pthread_mutex_init(locks[i], nullptr) != 0) {
                shrLog("%s", kLockFailures[i]);
                return fail();
            }
            locksInitialised = i + 1;
        }

        // 14. The camera pack cache and the GPU object cache.
        record->dataManager = new (std::nothrow) DataManager::DataManager(record);
        record->gpuCache = new (std::nothrow) DataManager::DataManagerMetal(record);
        if (!record->dataManager || !record->gpuCache) {
            shrLog("Failed to allocate memory for data manager!\n");
            return fail();
        }
    } catch (const std::exception& e) {
        shrLog("%s\n", e.what());
        return fail();
    } catch (...) {
        return fail();
    }

    // 15. The control window, loaded on the main queue; init does not wait for it.
    LoadPopupControllerOnMainQueue(record);
    return true;
}

bool HuevistaStartup(GDHuevista& self) { return self.init(); }

void HuevistaTeardown(GDHuevista& self) {
    if (self._data == nullptr) return;
    shrLog("Destroying global data structures\n");
    // A profile download still reads the record (its camera map and paths): wait for it, and
    // when it does not end in time, leave the record to the process's end rather than free it
    // under the thread.
    if (!PluginRegFuncs::WaitForDownload(kDownloadWaitAtTeardown)) {
        shrLog("The profile download is still running; the global data is left in place\n");
        self._data = nullptr;
        return;
    }
    FreeGlobalRecord(self._data, 3);
    self._data = nullptr;
}

void InstallHuevistaStartup() { GDHuevista::setLifecycle(&HuevistaStartup, &HuevistaTeardown); }
