#pragma once
// What the RGB and HSL curve views share: the canvas grid, and the hover that shows what a press
// would do (pointer moves without a button over the canvas).
#include <QRectF>
#include <QWidget>

#include "platform/ui/view.h"

class QMouseEvent;
class QPainter;

// The grid in 0x161616: five 1-point-wide columns at quarter steps of the width over the full
// height, and five 1-point-high rows likewise (in the painter's coordinates).
void drawCanvasGrid(QPainter& painter, const QRectF& canvas);

// A pointer move without a button inside the canvas, as the view's mouse-moved event (location in
// the view's own coordinates); false for other moves.
bool hoverEvent(const ui::View& view, const QMouseEvent* event, const QRectF& canvas, ui::MouseEvent& moved);

// The hover's cursor: the pointing hand over a handle; else, when `onCurve` answers yes, the
// crosshair with `curveHovering` set; else the arrow with it cleared.
template <typename OnCurve>
void showHoverCursor(QWidget& view, int handle, OnCurve onCurve, bool& curveHovering) {
    if (handle >= 0) {
        view.setCursor(Qt::PointingHandCursor);
    } else if (onCurve()) {
        view.setCursor(Qt::CrossCursor);
        curveHovering = true;
    } else {
        curveHovering = false;
        view.setCursor(Qt::ArrowCursor);
    }
}
