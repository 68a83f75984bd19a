#pragma once
#include <QRectF>

class QPainter;

// The grid of both curve canvases in 0x161616: five 1-point-wide columns at quarter steps of the
// width over the full height, and five 1-point-high rows likewise (in the painter's coordinates).
void drawCanvasGrid(QPainter& painter, const QRectF& canvas);
