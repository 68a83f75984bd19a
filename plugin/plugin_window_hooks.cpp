// Where an effect instance meets the process's one control window: the "ShowWindow" button, the
// inspector view of parameter 1 and the timer that attaches the window to the instance.

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>

#include "global_record/gd_huevista.h"
#include "global_record/popup_controller_interface.h"
#include "platform/host/fx_window_apis.h"
#include "platform/log/shr_log.h"
#include "platform/ui/main_queue.h"
#include "plugin/fx_huevista_plugin.h"
#include "plugin/parameter_ids.h"
#include "window/popup_button_view.h"

namespace {

// Attaching: the controller works through this instance's API manager and reads every value again.
void AttachWindow(PopupControllerInterface& controller, const std::weak_ptr<PROAPIAccessing>& apiManager) {
    controller.setApiManager(apiManager);
    controller.updatePopupGUI();
}

// Whether the controller's view is shown: it sits in a window, and that window is visible. (A Qt
// widget without a parent is its own window, so a view that was never installed has none.)
bool WindowIsVisible(const QWidget* view) {
    return view != nullptr && view->parentWidget() != nullptr && view->window()->isVisible();
}

// Installs the controller's view in the remote view so that it fills it. A view that was in an
// earlier remote window moves to this one.
void InstallView(QWidget* remoteView, QWidget* view) {
    if (view == nullptr || view->parentWidget() == remoteView) return;
    remoteView->setGeometry(0, 0, static_cast<int>(FxHuevistaPlugIn::kRemoteWindowWidth),
                            static_cast<int>(FxHuevistaPlugIn::kRemoteWindowHeight));
    QLayout* layout = remoteView->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(remoteView);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(view);
    view->show();
}

}  // namespace

void FxHuevistaPlugIn::showWindow() {
    // Widgets belong to the GUI thread: the button's service thread only queues the work.
    ui::dispatchToMainQueue([self = shared_from_this()] {
        GlobalData* global = GDHuevista::sharedInstance();
        const std::shared_ptr<PopupControllerInterface> controller =
            global != nullptr ? global->controller.load() : nullptr;
        if (!controller) {
            // The window is made on the main thread after start-up; until then there is nothing to show.
            shrLog("showWindow: the control window is not loaded yet\n");
            return;
        }
        if (WindowIsVisible(controller->view())) {
            AttachWindow(*controller, self->_apiManager);
            shrLog("showWindow: Window is already visible!\n");
            return;
        }
        const std::shared_ptr<PROAPIAccessing> apiManager = self->_apiManager.lock();
        auto* windowAPI = apiManager ? apiManager->apiForProtocol<FxRemoteWindowAPI_v2>() : nullptr;
        if (windowAPI == nullptr) {
            shrLog("Unable to get window API!");
            return;
        }
        // The reply holds this instance and the controller; the request returns without waiting.
        windowAPI->remoteWindowOfSize(FxSize{kRemoteWindowWidth, kRemoteWindowHeight},
                                      [self, controller](QWidget* remoteView, const FxError* error) {
                                          if (remoteView != nullptr) {
                                              InstallView(remoteView, controller->view());
                                              remoteView->update();
                                              if (controller->backingView() != nullptr) {
                                                  // The backing view answers none of a window delegate's calls: naming
                                                  // it is all that making it the delegate amounts to.
                                                  shrLog("Set backing view as delegate");
                                              } else {
                                                  shrLog("No Backing View loaded");
                                              }
                                              controller->setWindow(remoteView->window());
                                              AttachWindow(*controller, self->_apiManager);
                                          } else {
                                              const std::string description =
                                                  error != nullptr ? error->text() : std::string("(no error)");
                                              shrLog("Error creating new remote window: %s", description.c_str());
                                          }
                                          ui::dispatchToMainQueue([controller] { controller->resetScrollPos(); });
                                      });
    });
}

QWidget* FxHuevistaPlugIn::createViewForParameterID(std::uint32_t parameterID) {
    if (GDHuevista::sharedInstance() == nullptr) {
        shrLog("Failed to init global state data: %s:%d\n", "-[FxHuevistaPlugIn createViewForParameterID:]", __LINE__);
        return nullptr;
    }
    if (parameterID != kParamLogo) return nullptr;

    // A one-shot timer on the main thread's event loop. Like a scheduled timer it keeps its target
    // (this instance) until it has fired; the application owns it until then.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [self = shared_from_this(), timer] {
        self->updatePopupGUI(timer);
        timer->deleteLater();
    });
    timer->start(kPopupUpdateDelay);
    _popupUpdateTimer = timer;
    return new PopupButtonView(QRectF(0, 0, kInspectorViewWidth, kInspectorViewHeight));
}

void FxHuevistaPlugIn::updatePopupGUI(QTimer* /*timer*/) {
    // Cancels the pending timer, which is the one firing unless a later view replaced it.
    if (_popupUpdateTimer != nullptr) {
        _popupUpdateTimer->stop();
        _popupUpdateTimer->deleteLater();
        _popupUpdateTimer = nullptr;
    }
    GlobalData* global = GDHuevista::sharedInstance();
    if (global == nullptr) return;
    if (const std::shared_ptr<PopupControllerInterface> controller = global->controller.load())
        AttachWindow(*controller, _apiManager);
}
