/*
 * Gives the plug-in tests instances that run on an empty global record and a controller that notes
 * what it is sent. HuevistaFactory sets the record up before it returns the factory, so a test
 * that starts from it need not do so itself. The controller's notes, interface and window share
 * one mutex.
 */
#include "tests/plugin/plugin_test_support.h"

#include <utility>

#include "global_record/gd_huevista.h"

namespace plugintest {

GlobalData* EmptyGlobalRecord() {
    static GlobalData* record = [] {
        // The lifecycle has to be in place before sharedInstance runs; the static makes this
        // happen once.
        GDHuevista::setLifecycle(
            [](GDHuevista& self) {
                self._data = new GlobalData();
                return true;
            },
            [](GDHuevista& self) {
                delete self._data;
                self._data = nullptr;
            });
        return GDHuevista::sharedInstance();
    }();
    return record;
}

FxHost::PlugInFactory HuevistaFactory() {
    EmptyGlobalRecord();
    return [](std::shared_ptr<PROAPIAccessing> api) { return FxHuevistaPlugIn::initWithAPIManager(api); };
}

// Null if the instance holds some other plug-in class.
std::shared_ptr<FxHuevistaPlugIn> PlugInOf(const FxHostInstance& instance) {
    return std::dynamic_pointer_cast<FxHuevistaPlugIn>(instance.plugIn());
}

std::vector<ControllerCall> RecordingController::calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

void RecordingController::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

void RecordingController::setApiManager(std::weak_ptr<PROAPIAccessing> apiManager) {
    // Outside the guard below, because record takes the same non-recursive mutex.
    record("setApiManager", 0);
    std::lock_guard<std::mutex> guard(lock_);
    apiManager_ = std::move(apiManager);
}

std::weak_ptr<PROAPIAccessing> RecordingController::apiManager() const {
    std::lock_guard<std::mutex> guard(lock_);
    return apiManager_;
}

void RecordingController::setWindow(QWidget* window) {
    record("setWindow", 0);
    std::lock_guard<std::mutex> guard(lock_);
    window_ = window;
}

QWidget* RecordingController::window() const {
    std::lock_guard<std::mutex> guard(lock_);
    return window_;
}

void RecordingController::record(const char* setter, double value, SplineCurveInfo curve, int mode) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(ControllerCall{setter, value, curve, mode});
}

}  // namespace plugintest
