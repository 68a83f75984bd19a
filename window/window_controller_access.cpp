/*
 * Looks the window controller up through the global record at each call and forwards undo group
 * names to it.
 */
#include "window/window_controller_access.h"

#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "global_record/popup_controller_interface.h"

GlobalData* windowGlobalRecord() { return GDHuevista::sharedInstance(); }

std::shared_ptr<PopupControllerInterface> windowController() {
    GlobalData* record = windowGlobalRecord();
    return record != nullptr ? record->controller.load() : nullptr;
}

void startWindowUndoGroup(const char* name) {
    // The local shared pointer keeps the controller alive until the call returns.
    if (const auto controller = windowController()) controller->startUndoGroup(name);
}

void endWindowUndoGroup(const char* name) {
    if (const auto controller = windowController()) controller->endUndoGroup(name);
}
