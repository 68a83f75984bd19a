/*
 * Gives the global record a controller that logs undo groups. The hooks that build and free the
 * record's data are registered during static initialisation, and record() then hands out the
 * shared instance. Entries from the controller and from direct calls of log() join one list in
 * order of arrival, with a mutex around each append.
 */
#include "tests/window/window_tools_environment.h"

#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "tests/support/null_popup_controller.h"

#include <memory>
#include <mutex>

namespace wintest {

namespace {

std::mutex g_log_mutex;

struct RecordingController : hvtest::NullPopupController {
    void startUndoGroup(const std::string& name) override { log("start " + name); }
    void endUndoGroup(const std::string& name) override { log("end " + name); }
};

bool startup(GDHuevista& owner) {
    auto* data = new GlobalData();
    pthread_mutex_init(&data->renderLock, nullptr);
    pthread_mutex_init(&data->histogramLock, nullptr);
    pthread_mutex_init(&data->guiLock, nullptr);
    data->controller.store(std::make_shared<RecordingController>());
    owner._data = data;
    return true;
}

void teardown(GDHuevista& owner) {
    delete owner._data;
    owner._data = nullptr;
}

// Installed before main, so the record exists whenever a view first asks for it.
const bool installed = [] {
    GDHuevista::setLifecycle(startup, teardown);
    return true;
}();

}  // namespace

// Hands out the list without taking the lock, so use it only while no other thread is logging.
std::vector<std::string>& events() {
    static std::vector<std::string> log;
    return log;
}

void log(const std::string& entry) {
    std::lock_guard lock(g_log_mutex);
    events().push_back(entry);
}

std::vector<std::string> eventsStartingWith(const std::string& prefix) {
    std::lock_guard lock(g_log_mutex);
    // Matches are copied under the lock, so the result stays valid when the log grows or is
    // cleared.
    std::vector<std::string> out;
    for (const std::string& e : events())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

GlobalData* record() {
    (void)installed;
    return GDHuevista::sharedInstance();
}

}  // namespace wintest
