/*
 * Flips a painter's vertical axis for drawing in y-up views.
 */
#include "platform/ui/y_up.h"

#include <QPainter>

namespace ui {

void useYUpCoordinates(QPainter& painter, qreal height) {
    // Together the two steps map y to height - y; scaling first would move the origin the wrong
    // way.
    painter.translate(0.0, height);
    painter.scale(1.0, -1.0);
}

}  // namespace ui
