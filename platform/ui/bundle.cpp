/*
 * Locates the resources folder, loads image files from it through a cache kept for the whole run,
 * and draws two template images in code. The folder is looked up only at a name's first use, so
 * changing it later leaves images already cached as they are.
 */
#include "platform/ui/bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <cstdlib>
#include <map>

namespace ui {

QString bundleResourcesDir() {
    if (const char* dir = std::getenv("HUEVISTA_BUNDLE_DIR"); dir != nullptr && *dir != '\0')
        return QString::fromLocal8Bit(dir);
    return QDir(QCoreApplication::applicationDirPath()).filePath("Resources");
}

QImage bundleImage(const QString& name) {
    static std::map<QString, QImage> loaded;
    auto found = loaded.find(name);
    // A failed load is stored too, as a null image, so a missing file is not tried again.
    if (found == loaded.end()) found = loaded.emplace(name, QImage(QDir(bundleResourcesDir()).filePath(name))).first;
    return found->second;
}

QImage imageNamed(const QString& name) {
    const bool remove = name == "NSTouchBarRemoveTemplate";
    const bool goDown = name == "NSTouchBarGoDownTemplate";
    if (!remove && !goDown) return QImage();
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 200, 200), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (remove) {
        painter.drawLine(QPointF(3.5, 8.0), QPointF(12.5, 8.0));
    } else {
        QPainterPath chevron;
        // Image y grows downward, so the middle point at 10.5 makes the chevron point down.
        chevron.moveTo(3.5, 6.0);
        chevron.lineTo(8.0, 10.5);
        chevron.lineTo(12.5, 6.0);
        painter.drawPath(chevron);
    }
    return image;
}

}  // namespace ui
