#include "tools/bundle_images/bundle_images.h"

#include <QConicalGradient>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTransform>
#include <cmath>

namespace bundleimages {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Block letters on a grid 4 units wide and 7 high, y down, as strokes.
QPainterPath letter(char c) {
    QPainterPath p;
    switch (c) {
        case 'H':
            p.moveTo(0, 0), p.lineTo(0, 7);
            p.moveTo(4, 0), p.lineTo(4, 7);
            p.moveTo(0, 3.5), p.lineTo(4, 3.5);
            break;
        case 'U':
            p.moveTo(0, 0), p.lineTo(0, 5);
            p.cubicTo(0, 7.4, 4, 7.4, 4, 5);
            p.lineTo(4, 0);
            break;
        case 'E':
            p.moveTo(4, 0), p.lineTo(0, 0), p.lineTo(0, 7), p.lineTo(4, 7);
            p.moveTo(0, 3.5), p.lineTo(3, 3.5);
            break;
        case 'V': p.moveTo(0, 0), p.lineTo(2, 7), p.lineTo(4, 0); break;
        case 'I': p.moveTo(2, 0), p.lineTo(2, 7); break;
        case 'S':
            p.moveTo(3.9, 1.0);
            p.cubicTo(3.2, -0.3, 0.1, -0.3, 0.1, 1.8);
            p.cubicTo(0.1, 3.4, 3.9, 3.3, 3.9, 5.2);
            p.cubicTo(3.9, 7.4, 0.7, 7.4, 0.1, 6.0);
            break;
        case 'T':
            p.moveTo(0, 0), p.lineTo(4, 0);
            p.moveTo(2, 0), p.lineTo(2, 7);
            break;
        case 'A':
            p.moveTo(0, 7), p.lineTo(2, 0), p.lineTo(4, 7);
            p.moveTo(0.75, 4.6), p.lineTo(3.25, 4.6);
            break;
        default: break;
    }
    return p;
}

}  // namespace

QImage refreshImage() {
    QImage image(42, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0xD8, 0xD8, 0xD8);
    const QPointF centre(21.0, 26.0);
    const double radius = 14.0;
    // Most of a circle, open at the upper right, ending in an arrow head that points along it.
    QPen pen(grey, 6.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    constexpr double startDegrees = 60.0;  // Qt angles: counter-clockwise from three o'clock
    constexpr double spanDegrees = 270.0;
    painter.drawArc(circle, int(startDegrees * 16), int(spanDegrees * 16));
    // The head sits at the arc's start and points clockwise (down the circle's tangent).
    const double a = startDegrees * kPi / 180.0;
    const QPointF tip(centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a));
    const QPointF along(std::sin(a), std::cos(a));  // clockwise tangent, y down
    const QPointF outward(std::cos(a), -std::sin(a));
    QPainterPath head;
    head.moveTo(tip + along * 8.0);
    head.lineTo(tip - along * 3.0 + outward * 8.0);
    head.lineTo(tip - along * 3.0 - outward * 8.0);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    painter.drawPath(head);
    return image;
}

QImage logoImage() {
    QImage image(800, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The mark: a ring through every hue, red at three o'clock.
    const QPointF centre(100.0, 100.0);
    QConicalGradient hues(centre, 0.0);
    for (int i = 0; i <= 12; ++i) hues.setColorAt(i / 12.0, QColor::fromHsvF(std::fmod(i / 12.0, 1.0), 0.85, 0.95));
    QPainterPath ring;
    ring.addEllipse(centre, 95.0, 95.0);
    ring.addEllipse(centre, 60.0, 60.0);
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, hues);

    // The name in block letters 44 x 98 pixels, one letter every 70 pixels.
    const QColor orange(0xE0, 0x8A, 0x1E);
    painter.setPen(QPen(orange, 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const char* const name = "HUEVISTA";
    for (int i = 0; name[i] != '\0'; ++i) {
        QTransform place;
        place.translate(226.0 + 70.0 * i, 51.0);
        place.scale(11.0, 14.0);
        painter.drawPath(place.map(letter(name[i])));
    }
    return image;
}

std::vector<BundleImage> bundleImages() {
    return {{"Refresh.png", refreshImage()}, {"Huevista Logo.png", logoImage()}};
}

bool writeBundleImages(const QString& folder, QString* message) {
    if (!QDir().mkpath(folder)) {
        *message = "cannot make the folder " + folder;
        return false;
    }
    for (const BundleImage& entry : bundleImages()) {
        // Written whole or not at all, so a program started meanwhile never reads half a file.
        QSaveFile file(QDir(folder).filePath(entry.file));
        if (!file.open(QIODevice::WriteOnly) || !entry.image.save(&file, "PNG") || !file.commit()) {
            *message = "cannot write " + file.fileName();
            return false;
        }
    }
    return true;
}

}  // namespace bundleimages
