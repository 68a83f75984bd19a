// The controller of the control window: its creation from the nib, the instance it is attached
// to, and the small services the host asks of it. Values travel in popup_controller_display.cpp,
// popup_controller_edits.cpp and popup_controller_refresh.cpp; undo groups in
// popup_controller_undo.cpp.
#include "window/popup_controller.h"

#include "global_record/global_data.h"
#include "platform/ui/main_queue.h"
#include "window/backing_view.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector_panel.h"
#include "window/levels_panel.h"
#include "window/popup_view.h"
#include "window/window_nib.h"

#include <QObject>
#include <QScrollArea>
#include <QScrollBar>

// ---- creation

std::shared_ptr<PopupController> PopupController::initWithNibName(GlobalData* global) {
    auto controller = std::make_shared<PopupController>(global);
    const WindowNib nib = buildWindowNib();
    controller->backingView_ = nib.backingView;
    controller->scrollView_ = nib.scrollView;
    controller->popupView_ = nib.popupView;
    // The outlets are stored before anything wakes, and the controller's own awakeFromNib comes
    // last, so the popup view gets its controller only after awakeWindowNib has run.
    awakeWindowNib(nib);
    controller->awakeFromNib();
    return controller;
}

PopupController::PopupController(GlobalData* global) : global_(global), mainQueue_(std::make_unique<QObject>()) {}

PopupController::~PopupController() {
    // Qt deletes a widget along with its parent, so only a root view without a parent is deleted
    // here; one that sits in a window is left to that window. The QPointer reads null if the view
    // is already gone, which rules out a second delete.
    if (backingView_ != nullptr && backingView_->parentWidget() == nullptr) delete backingView_.data();
}

void PopupController::awakeFromNib() {
    if (popupView_ != nullptr) popupView_->setController(this);
}

// ---- attachment and views

void PopupController::setApiManager(std::weak_ptr<PROAPIAccessing> apiManager) {
    // An undo group opened through another instance is closed on it first; it is never carried
    // over to the instance attached now.
    lockWindow();
    // This test and the swap of apiManager_ below run under one hold of the window mutex, which
    // also guards the undo state, so no group can open between them.
    if (loadingUndoGroup_) {
        const std::shared_ptr<PROAPIAccessing> owner = undoGroupOwner_.lock();
        const std::shared_ptr<PROAPIAccessing> next = apiManager.lock();
        // Attaching the same live instance again keeps its group open, so a drag in progress is
        // not split. An owner that has expired locks to null and takes the closing path as well.
        if (owner == nullptr || owner != next) closeUndoGroupOf(owner);
    }
    {
        // Lock order: the window mutex first, then attachmentLock_, which is held just for the
        // assignment. The getters take attachmentLock_ alone.
        std::lock_guard lock(attachmentLock_);
        apiManager_ = std::move(apiManager);
    }
    unlockWindow();
}

std::weak_ptr<PROAPIAccessing> PopupController::apiManager() const {
    std::lock_guard lock(attachmentLock_);
    // The copy does not keep the instance alive: callers must lock it and handle null.
    return apiManager_;
}

QWidget* PopupController::view() const { return backingView_.data(); }

QWidget* PopupController::backingView() const { return backingView_.data(); }

QScrollArea* PopupController::scrollView() const { return scrollView_.data(); }

void PopupController::setWindow(QWidget* window) {
    std::lock_guard lock(attachmentLock_);
    window_ = window;
}

QWidget* PopupController::window() const {
    std::lock_guard lock(attachmentLock_);
    return window_.data();
}

void PopupController::queue(std::function<void()> work) { ui::dispatchToMainQueue(mainQueue_.get(), std::move(work)); }

// ---- histogram, download button, services

void PopupController::setHistogramData(HistogramBuckets buckets) {
    if (popupView_ != nullptr)
        if (auto* panel = popupView_->levelsPanel()) panel->setHistogramData(buckets);
}

void PopupController::updateDownloadButton(bool show) {
    // The flag is captured by value because the work may run after this call has returned.
    queue([this, show] {
        if (auto* panel = popupView_->camSelectorPanel()) panel->setDownloadButtonState(show);
    });
}

void PopupController::resetScrollPos() {
    if (scrollView_ != nullptr) scrollView_->verticalScrollBar()->setValue(0);
    if (backingView_ != nullptr) backingView_->update();
}

void PopupController::resizeUI() {
    if (popupView_ != nullptr) popupView_->resizeUI();
}

int PopupController::getSrcCameraProfileID() {
    auto* panel = popupView_->camSelectorPanel();
    // Without a panel the answer is 0, which falls in the range below 2 that means no camera is
    // chosen.
    return panel != nullptr ? panel->srcProfileID() : 0;
}

int PopupController::getTgtCameraProfileID() {
    auto* panel = popupView_->camSelectorPanel();
    return panel != nullptr ? panel->tgtProfileID() : 0;
}

int PopupController::getSrcCameraRange() {
    auto* panel = popupView_->camAdvancedPanel();
    // && binds tighter than ?:, so a missing panel and a switched-off range both give 0.
    return panel != nullptr && panel->srcRange() ? 1 : 0;
}

int PopupController::getTgtCameraRange() {
    auto* panel = popupView_->camAdvancedPanel();
    return panel != nullptr && panel->tgtRange() ? 1 : 0;
}
