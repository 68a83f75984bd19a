/*
 * Opens the per-user INI settings; each call returns a new QSettings object owned by the caller.
 */
#include "platform/ui/user_defaults.h"

namespace ui {

std::unique_ptr<QSettings> standardUserDefaults() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Huevista", "Huevista");
}

}  // namespace ui
