// Undo groups: a drag in the window is one named undo group of the instance it edits. The group's
// state is kept under the window mutex, and a group is always ended on the instance that opened it.
#include "window/popup_controller.h"

#include "global_record/global_data.h"
#include "platform/host/fx_action_apis.h"
#include "platform/log/shr_log.h"

// ---- the window mutex

void PopupController::lockWindow() {
    if (global_ != nullptr)
        pthread_mutex_lock(&global_->guiLock);
    else
        fallbackWindowLock_.lock();
}

void PopupController::unlockWindow() {
    if (global_ != nullptr)
        pthread_mutex_unlock(&global_->guiLock);
    else
        fallbackWindowLock_.unlock();
}

// ---- undo groups

bool PopupController::loadingUndoGroup() const {
    auto* self = const_cast<PopupController*>(this);
    self->lockWindow();
    const bool open = loadingUndoGroup_;
    self->unlockWindow();
    return open;
}

void PopupController::closeUndoGroupOf(const std::shared_ptr<PROAPIAccessing>& owner) {
    // The instance that opened the group ends it while it exists; a group of an instance that has
    // gone went with it.
    if (owner != nullptr)
        if (auto* action = owner->apiForProtocol<FxCustomParameterActionAPI_v4>()) {
            action->startAction(this);
            if (auto* undo = owner->apiForProtocol<FxUndoAPI>()) undo->endUndoGroup();
            action->endAction(this);
        }
    loadingUndoGroup_ = false;
    undoGroupOwner_.reset();
}

void PopupController::startUndoGroup(const std::string& name) {
    lockWindow();
    const std::shared_ptr<PROAPIAccessing> api = apiManager().lock();
    if (loadingUndoGroup_ && undoGroupOwner_.expired())
        closeUndoGroupOf(nullptr);  // opened on an instance that has gone: nothing to carry on
    if (loadingUndoGroup_) {
        shrLog("Warning: Double startUndoGroup:%s\n", name.c_str());
    } else if (auto* action = api != nullptr ? api->apiForProtocol<FxCustomParameterActionAPI_v4>() : nullptr) {
        action->startAction(this);
        if (auto* undo = api->apiForProtocol<FxUndoAPI>()) {
            loadingUndoGroup_ = undo->startUndoGroup(name);
            if (loadingUndoGroup_)
                undoGroupOwner_ = api;
            else
                shrLog("Could not start undo group!!!\n");
        }
        action->endAction(this);
    } else {
        shrLog("FxCustomParameterActionAPI_v4 not available: %s:%d\n", "-[PopupController startUndoGroup:]", __LINE__);
    }
    unlockWindow();
}

void PopupController::endUndoGroup(const std::string& name) {
    lockWindow();
    const std::shared_ptr<PROAPIAccessing> api = apiManager().lock();
    if (!loadingUndoGroup_) {
        shrLog("Warning: Call to endUndoGroup:%s without matching startUndoGroup!\n", name.c_str());
    } else if (auto* action = api != nullptr ? api->apiForProtocol<FxCustomParameterActionAPI_v4>() : nullptr) {
        action->startAction(this);
        if (auto* undo = api->apiForProtocol<FxUndoAPI>()) {
            loadingUndoGroup_ = false;
            undoGroupOwner_.reset();
            undo->endUndoGroup();
        }
        action->endAction(this);
    } else {
        shrLog("FxCustomParameterActionAPI_v4 not available: %s:%d\n", "-[PopupController endUndoGroup:]", __LINE__);
        if (undoGroupOwner_.expired()) closeUndoGroupOf(nullptr);  // the instance went away with its group
    }
    unlockWindow();
}
