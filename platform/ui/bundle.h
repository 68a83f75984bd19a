#pragma once
#include <QImage>
#include <QString>

namespace ui {

// The folder of the plug-in bundle's resources: $HUEVISTA_BUNDLE_DIR when set, else "Resources"
// beside the running program.
QString bundleResourcesDir();

// An image resource of the bundle by file name ("Refresh.png"); a null image when it is missing
// or unreadable. Loaded once and kept (main thread).
QImage bundleImage(const QString& name);

// The toolkit's named template images that the window uses ("NSTouchBarRemoveTemplate",
// "NSTouchBarGoDownTemplate"), drawn in light grey on transparent; a null image for other names.
QImage imageNamed(const QString& name);

}  // namespace ui
