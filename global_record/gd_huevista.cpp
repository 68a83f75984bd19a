/*
 * Creates the global record once per process and tears it down at exit. The static functions
 * forward to a single process-wide creation object, whose callbacks look up the installed start-up
 * and teardown when they run. Callers get the record through an atomic pointer that is published
 * only after the start-up succeeds. The start-up must therefore be installed before the first
 * request, since that request uses up the only attempt.
 */
#include "global_record/gd_huevista.h"

#include <cstdlib>
#include <exception>
#include <system_error>

#include "global_record/log_rotation.h"
#include "platform/log/shr_log.h"
#include "platform/system/detached_threads.h"

namespace {

struct ProcessLifecycle {
    std::mutex mutex;
    GDHuevista::Startup startup;
    GDHuevista::Teardown teardown;
};

ProcessLifecycle& lifecycle() {
    static ProcessLifecycle l;
    return l;
}

GDHuevistaCreation& processCreation() {
    static GDHuevistaCreation creation(
        [](GDHuevista& self) {
            GDHuevista::Startup startup;
            {
                // The function is copied under the lock and called outside it, so a start-up that
                // takes long or calls setLifecycle does not block on this mutex.
                std::lock_guard lock(lifecycle().mutex);
                startup = lifecycle().startup;
            }
            if (!startup) {
                shrLog("No start-up installed for the global record!\n");
                return false;
            }
            return startup(self);
        },
        [](GDHuevista& self) {
            GDHuevista::Teardown teardown;
            {
                std::lock_guard lock(lifecycle().mutex);
                teardown = lifecycle().teardown;
            }
            if (teardown) teardown(self);
        });
    return creation;
}

}  // namespace

GlobalData* GDHuevista::sharedInstance() { return processCreation().sharedInstance(true); }

void GDHuevista::setLifecycle(Startup startup, Teardown teardown) {
    std::lock_guard lock(lifecycle().mutex);
    lifecycle().startup = std::move(startup);
    lifecycle().teardown = std::move(teardown);
}

namespace {

// The rotations still running. Made once and never destroyed: a detached rotation may finish
// while the process exits.
DetachedThreads& rotationThreads() {
    static DetachedThreads* threads = new DetachedThreads();
    return *threads;
}

}  // namespace

void GDHuevista::rotate_logs(const std::string& logFolder, const std::string& excluding) {
    try {
        // The lambda captures both strings by value because the thread can outlive the caller's
        // arguments.
        rotationThreads().start([logFolder, excluding] { RotateLogsThreadMain(logFolder, excluding); });
    } catch (const std::system_error& e) {
        // Keeps the error code but fixes the message text that callers see.
        throw std::system_error(e.code(), "thread constructor failed");
    }
}

bool GDHuevista::waitForLogRotations(std::chrono::milliseconds timeout) {
    return rotationThreads().waitForAll(timeout);
}

void GDHuevista::destroyInstance() { processCreation().destroyInstance(); }

GDHuevistaCreation::GDHuevistaCreation(GDHuevista::Startup startup, GDHuevista::Teardown teardown)
    : startup_(std::move(startup)), teardown_(std::move(teardown)) {}

GDHuevistaCreation::~GDHuevistaCreation() = default;

GlobalData* GDHuevistaCreation::sharedInstance(bool registerAtExit) {
    // The callable never throws, so the once-flag is spent by the first attempt whatever its
    // outcome: a failed start-up is never tried again.
    std::call_once(once_, [&] {
        auto object = std::make_unique<GDHuevista>();
        bool ok = false;
        try {
            ok = startup_ && startup_(*object);
        } catch (const std::exception& e) {
            shrLog("%s\n", e.what());
            ok = false;
        } catch (...) {
            ok = false;
        }
        // A start-up that answers true but leaves no record also counts as failed; the object is
        // then destroyed here and data_ stays null.
        if (!ok || !object->_data) return;
        instance_ = std::move(object);
        data_.store(instance_->_data, std::memory_order_release);
        // Registered after the creation object was constructed, so at exit this runs before that
        // object's destructor.
        if (registerAtExit) std::atexit(&GDHuevista::destroyInstance);
    });
    return data_.load(std::memory_order_acquire);
}

void GDHuevistaCreation::destroyInstance() {
    // Spends the once-flag too, so a teardown before any creation leaves the process without one.
    std::call_once(once_, [] {});
    // The pointer is cleared before the teardown runs, so calls made from then on get nullptr
    // rather than a record being freed.
    data_.store(nullptr, std::memory_order_release);
    // Moving the instance out leaves nothing for a second call to tear down.
    std::unique_ptr<GDHuevista> instance = std::move(instance_);
    if (instance && instance->_data && teardown_) teardown_(*instance);
}
