#pragma once
#include <QSettings>
#include <memory>

namespace ui {

// The user's defaults of the control window, under the same keys the window has always used.
// Tests point QSettings' user-scope INI path at a temporary folder before the first use.
std::unique_ptr<QSettings> standardUserDefaults();

}  // namespace ui
