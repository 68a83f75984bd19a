#pragma once
// Where on a colour wheel of the box's picture (Qt coordinates) the picture comes closest to a
// colour: searched over the ring between half and eight tenths of the radius.

#include <QImage>
#include <QPoint>

namespace wintest {

inline QPoint closestPixel(const QImage& picture, QPoint centre, double radius, unsigned rgb) {
    const int tr = int(rgb >> 16) & 0xFF, tg = int(rgb >> 8) & 0xFF, tb = int(rgb) & 0xFF;
    QPoint best = centre;
    long bestDistance = -1;
    for (int y = int(centre.y() - 0.8 * radius); y <= int(centre.y() + 0.8 * radius); ++y)
        for (int x = int(centre.x() - 0.8 * radius); x <= int(centre.x() + 0.8 * radius); ++x) {
            const double dx = x - centre.x(), dy = y - centre.y();
            if (dx * dx + dy * dy > 0.64 * radius * radius || dx * dx + dy * dy < 0.25 * radius * radius) continue;
            const QRgb p = picture.pixel(x, y);
            const long d = long(qRed(p) - tr) * (qRed(p) - tr) + long(qGreen(p) - tg) * (qGreen(p) - tg) +
                           long(qBlue(p) - tb) * (qBlue(p) - tb);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = QPoint(x, y);
            }
        }
    return best;
}

}  // namespace wintest
