/*
 * Fills the whole widget with one opaque dark grey at every paint.
 */
#include "window/backing_view.h"

#include <QPainter>

BackingView::BackingView(QWidget* parent) : ui::View(parent) {}

void BackingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.08f, 0.08f, 0.08f, 1.0f));
}
