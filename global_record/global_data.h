#pragma once
// The record that every effect instance of the process shares: data folder paths, window
// bitmaps, the camera list, the three mutexes, both caches and the control window's controller.
// Start-up fills it once; afterwards only the locks, nextExpiryTime (under renderLock),
// utilityBusy and controller change.

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "global_record/camera_records.h"

class RSBitmap;
class NSBitmapImageRep;
class PopupControllerInterface;
namespace DataManager {
class DataManager;
class DataManagerMetal;
}  // namespace DataManager

// A shared reference that one thread replaces while others read it: every load and store is
// atomic with respect to the others (a short lock; the standard atomic shared pointer of the
// toolchain is invisible to ThreadSanitizer).
template <typename T>
class AtomicSharedRef {
public:
    std::shared_ptr<T> load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(std::shared_ptr<T> value) {
        std::lock_guard lock(mutex_);
        value_.swap(value);
        // the previous value is released with the argument, after the lock
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> value_;
};

inline constexpr std::size_t kGlobalPathSize = 260;  // every path field holds at most 259 characters
inline constexpr int kHSLImageCount = 7;

// Every field starts zeroed (or empty) when the record is made with `new GlobalData()`.
struct GlobalData {
    pthread_mutex_t renderLock{};      // guards the camera pack cache and the GPU object cache
    pthread_mutex_t histogramLock{};   // held while a histogram is handed to or read by the window
    pthread_mutex_t guiLock{};         // guards the window's undo groups
    std::uint64_t nextExpiryTime = 0;  // GetTickCount() ms; written and read under renderLock
    // Set once on the main thread when the window is loaded; read from any thread.
    AtomicSharedRef<PopupControllerInterface> controller;
    char resourcesDir[kGlobalPathSize]{};
    char profilesDir[kGlobalPathSize]{};
    char viewLutDir[kGlobalPathSize]{};
    char utilityToolPath[kGlobalPathSize]{};
    char companionAppPath[kGlobalPathSize]{};
    char cameraListPath[kGlobalPathSize]{};
    CameraRecordList* cameraRecords = nullptr;  // owned
    CameraIDMap* cameraMap = nullptr;           // owned
    CameraIDList* cameraIDs = nullptr;          // owned
    RSBitmap* bitmapCp1 = nullptr;              // owned
    RSBitmap* bitmapCpc = nullptr;              // owned
    std::shared_ptr<NSBitmapImageRep> hslImages[kHSLImageCount];
    DataManager::DataManager* dataManager = nullptr;    // the camera pack cache, owned
    DataManager::DataManagerMetal* gpuCache = nullptr;  // the GPU object cache, owned
    std::atomic<std::uint8_t> utilityBusy{0};           // 1 while the utility tool runs
};

// Writes profilesDir, viewLutDir, resourcesDir, companionAppPath and utilityToolPath under the
// data folder (SystemSupportFolder() and "Huevista"). False when a path would not fit its field; the fields are
// then left empty rather than holding a cut path.
bool WriteDataFolderPaths(GlobalData* record);
