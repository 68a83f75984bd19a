#include "window/title_panel.h"

#include "platform/ui/bundle.h"

#include <QPainter>

TitlePanel::TitlePanel(QWidget* parent) : ui::View(parent) {}

void TitlePanel::paintEvent(QPaintEvent*) {
    const QImage logo = ui::bundleImage("Huevista Logo.png");
    if (logo.isNull() || logo.height() == 0) return;
    // 0.8 of the panel's height, the width scaled by the same factor, centred in the panel.
    const double scale = height() * 0.8 / logo.height();
    const QSizeF size(logo.width() * scale, logo.height() * scale);
    const QRectF target(QPointF(width() / 2.0 - size.width() / 2.0, height() / 2.0 - size.height() / 2.0), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, logo);
}
