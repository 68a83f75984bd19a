/*
 * Paints an image as the whole button, so a disabled button or an image that fails to load leaves
 * nothing drawn.
 */
#include "window/hover_button.h"

#include "platform/ui/bundle.h"

#include <QPainter>

HoverButton::HoverButton(QWidget* parent) : QPushButton(parent) {}

void HoverButton::awakeFromNib() { mouseIsOver_ = false; }

void HoverButton::paintEvent(QPaintEvent*) {
    if (!isEnabled()) return;
    const QImage image = ui::bundleImage("Refresh.png");
    if (image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pressing dims the image again, even with the mouse over it.
    painter.setOpacity(mouseIsOver_ && !isDown() ? 1.0 : 0.5);
    painter.drawImage(QRectF(2.0, 5.0, 12.0, 14.0), image);
}
