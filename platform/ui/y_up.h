#pragma once
#include <QPointF>
#include <QRectF>

class QPainter;

// Views that are not flipped keep the origin at their bottom-left corner with y growing upwards,
// while Qt puts it at the top-left with y growing downwards. These convert between the two for a
// view of the given height; the conversion is its own inverse.
namespace ui {

inline QPointF yUp(const QPointF& p, qreal height) { return QPointF(p.x(), height - p.y()); }

inline QRectF yUp(const QRectF& r, qreal height) {
    return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

// Sets the painter so that shapes can be given in y-up coordinates of a view of that height.
// Text must not be drawn through this transform (it would be mirrored): convert its rectangle
// with yUp instead.
void useYUpCoordinates(QPainter& painter, qreal height);

}  // namespace ui
