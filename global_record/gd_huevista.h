#pragma once
// The process-wide owner of the global record. The first sharedInstance() runs the start-up once;
// a failed start-up is final for the process: every later call returns nullptr.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "global_record/global_data.h"

class GDHuevista {
public:
    // The start-up fills `_data` (allocating it) and answers whether the record is usable; an
    // exception counts as a failure. The teardown frees what the start-up built.
    using Startup = std::function<bool(GDHuevista&)>;
    using Teardown = std::function<void(GDHuevista&)>;

    // The global record, or nullptr when the process's one creation attempt failed. Any thread;
    // concurrent first callers wait for the one start-up.
    static GlobalData* sharedInstance();

    // Installs the process's start-up and teardown. Call before the first sharedInstance();
    // an attempt made without a start-up fails.
    static void setLifecycle(Startup startup, Teardown teardown);

    // The teardown at process exit (registered with atexit after a successful creation): runs the
    // installed teardown when there is a record, then forgets the instance.
    static void destroyInstance();

    // Starts the rotation of the earlier run logs in `logFolder` on a detached thread, with copies
    // of both texts, and returns at once; `excluding` is this run's log, never touched. Throws
    // std::system_error ("thread constructor failed") when the thread cannot be started.
    void rotate_logs(const std::string& logFolder, const std::string& excluding);
    // Waits until every rotation started by rotate_logs has finished, at most `timeout`; whether
    // they have. A program that ends soon after its start calls it before exit, so no rotation
    // runs while the process's static objects are destroyed.
    static bool waitForLogRotations(std::chrono::milliseconds timeout);

    // The start-up of the process's record (library hv_app_startup): names this run's log, starts
    // the log rotation, writes the data folder paths, finds the newest camera list, loads the
    // bitmaps and raw window images, parses the camera list, makes the three mutexes and both
    // caches and queues the control window's loading. false, with the failure logged and
    // everything it built released, when any step fails; `_data` is then nullptr.
    bool init();
    // Makes raw window image `index` (0..6) from the file `name` of resourcesDir: its first
    // width x height x 4 bytes, RGBA rows from the top. A missing or short file leaves the image
    // (or its missing part) transparent and is logged; nothing beyond the file's data is read.
    void readHSLBitmap(int index, const char* name, int width, int height);
    // Sets the record's cameraListPath to the newest camera list of its resourcesDir. Throws
    // RS::Exception::FILESYSTEMexception "Failed to find camera xml file!" when there is none.
    static void findLatestCameraXML(GlobalData* record);

    GlobalData* _data = nullptr;
};

// The once-only creation behind sharedInstance(), separate so that tests can run several.
class GDHuevistaCreation {
public:
    GDHuevistaCreation(GDHuevista::Startup startup, GDHuevista::Teardown teardown);
    ~GDHuevistaCreation();

    // Runs the start-up on the first call only; nullptr after a failed start-up.
    GlobalData* sharedInstance(bool registerAtExit = false);
    // Tears the instance down (if any) and forgets it; later calls of sharedInstance() return nullptr.
    void destroyInstance();

private:
    GDHuevista::Startup startup_;
    GDHuevista::Teardown teardown_;
    std::once_flag once_;
    std::unique_ptr<GDHuevista> instance_;  // written inside the once-call and by destroyInstance()
    std::atomic<GlobalData*> data_{nullptr};
};
