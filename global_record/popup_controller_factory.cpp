/*
 * Keeps one process-wide factory and dispatch pair behind a mutex and, on request, queues a job
 * that builds the controller and stores it in the record.
 */
#include "global_record/popup_controller_factory.h"

#include <mutex>
#include <utility>

#include "global_record/global_data.h"
#include "platform/log/shr_log.h"

namespace {

struct Registration {
    std::mutex mutex;
    PopupControllerFactory factory;
    MainQueueDispatch dispatch;
};

Registration& registration() {
    static Registration r;
    return r;
}

}  // namespace

void RegisterPopupControllerFactory(PopupControllerFactory factory, MainQueueDispatch dispatch) {
    Registration& r = registration();
    std::lock_guard lock(r.mutex);
    r.factory = std::move(factory);
    r.dispatch = std::move(dispatch);
}

bool LoadPopupControllerOnMainQueue(GlobalData* record) {
    PopupControllerFactory factory;
    MainQueueDispatch dispatch;
    {
        // Copied out so that the mutex is free before dispatch runs; a dispatch that ran its job
        // at once could otherwise deadlock on a factory that registers again.
        Registration& r = registration();
        std::lock_guard lock(r.mutex);
        factory = r.factory;
        dispatch = r.dispatch;
    }
    if (!factory || !dispatch || record == nullptr) return false;
    dispatch([record, factory] {
        PopupControllerLoad load = factory();
        record->controller.store(load.controller);
        if (load.controller && load.viewLoaded) shrLog("Loaded ui xib!\n");
    });
    return true;
}
