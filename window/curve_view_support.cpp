/*
 * Draws the canvas grid and turns plain pointer moves over a canvas into view events for the curve
 * views.
 */
#include "window/curve_view_support.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/ns_color.h"

void drawCanvasGrid(QPainter& painter, const QRectF& canvas) {
    const QColor grid = NSColor::rgb(0x161616, 1.0f);
    // At i = 4 each line starts on the far edge, so it lies just outside the canvas rectangle.
    for (int i = 0; i <= 4; ++i) {
        painter.fillRect(QRectF(canvas.x() + i * canvas.width() / 4.0, canvas.y(), 1.0, canvas.height()), grid);
        painter.fillRect(QRectF(canvas.x(), canvas.y() + i * canvas.height() / 4.0, canvas.width(), 1.0), grid);
    }
}

bool hoverEvent(const ui::View& view, const QMouseEvent* event, const QRectF& canvas, ui::MouseEvent& moved) {
    // A move with a button held belongs to a drag; on false `moved` is left untouched.
    if (event->buttons() != Qt::NoButton) return false;
    const QPointF p = view.toQt(event->position());
    if (!canvas.contains(p)) return false;
    moved.type = ui::mouseMoved;
    moved.locationInView = p;
    moved.modifiers = event->modifiers();
    return true;
}
