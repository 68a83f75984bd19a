/*
 * Draws small button images in memory. The channel image is a ring whose angle runs through one
 * HSL component while the others stay fixed, written pixel by pixel; the picker is painted as
 * shapes on a transparent ground.
 */
#include "window/hsl_channel_images.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "window/geometry/hsl_colour.h"

QImage hslChannelImage(int channel, bool light) {
    constexpr int size = 64;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const double dim = light ? 1.0 : 0.45;
    // Pixel positions run from 0 to 63, so the middle falls at 31.5, between two pixels, and the
    // ring is symmetrical.
    const double centre = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            const double radius = std::sqrt(dx * dx + dy * dy);
            if (radius > 30.0 || radius < 18.0) continue;  // a ring
            // The angle from -pi to pi becomes 0 to 1: 0.5 points right, 0.75 straight down, and
            // the ends meet at the left.
            const double t = (std::atan2(dy, dx) + M_PI) / (2.0 * M_PI);
            math::vector3<double> c;
            if (channel == 0)
                c = hsl_colour::hslToRgb(t, 1.0, 0.5);
            else if (channel == 1)
                c = hsl_colour::hslToRgb(0.0, t, 0.5);
            else
                c = hsl_colour::hslToRgb(0.0, 0.0, t);
            // Adding 0.5 rounds to nearest: 0.45 * 255 = 114.75 becomes 115.
            image.setPixel(
                x, y, qRgb(int(c.x * dim * 255.0 + 0.5), int(c.y * dim * 255.0 + 0.5), int(c.z * dim * 255.0 + 0.5)));
        }
    }
    return image;
}

QImage hslColorPickerImage() {
    QImage image(40, 62, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD0, 0xD0, 0xD0));
    // A dropper: a bulb on top, a tapering glass tube to a tip at the bottom.
    painter.drawRoundedRect(QRectF(12, 2, 16, 18), 7, 7);
    painter.drawRect(QRectF(8, 20, 24, 5));
    QPainterPath tube;
    tube.moveTo(14, 25);
    tube.lineTo(26, 25);
    tube.lineTo(22, 54);
    tube.lineTo(20, 60);
    tube.lineTo(18, 54);
    tube.closeSubpath();
    painter.drawPath(tube);
    return image;
}
