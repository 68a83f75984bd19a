// The window hooks of a build without the control window: there is no window to show and no
// inspector view to make.

#include "global_record/gd_huevista.h"
#include "platform/log/shr_log.h"
#include "plugin/fx_huevista_plugin.h"

void FxHuevistaPlugIn::showWindow() { shrLog("showWindow: the control window is not loaded yet\n"); }

QWidget* FxHuevistaPlugIn::createViewForParameterID(std::uint32_t) {
    if (GDHuevista::sharedInstance() == nullptr) {
        shrLog("Failed to init global state data: %s:%d\n", "-[FxHuevistaPlugIn createViewForParameterID:]", __LINE__);
    }
    return nullptr;
}

void FxHuevistaPlugIn::updatePopupGUI(QTimer*) {}
