#include "window/orange_button.h"

#include "platform/ui/ns_color.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/y_up.h"
#include "window/button_drawing.h"

#include <QLinearGradient>
#include <QPainter>

OrangeButton::OrangeButton(QWidget* parent) : QPushButton(parent) { (void)showPressed_; }

float OrangeButton::heightForStringDrawing(const QString& text, const QFont& font, float width) {
    return ui::heightForStringDrawing(text, font, width);
}

void OrangeButton::awakeFromNib() {
    textHeight_ = heightForStringDrawing(text(), font(), static_cast<float>(width()) - 3.0f);
}

void OrangeButton::paintEvent(QPaintEvent*) {
    const bool pressed = isDown();
    QPainter painter(this);
    painter.save();
    ui::useYUpCoordinates(painter, height());

    // The button leaves 3 points at its top and right for a shadow cast up and to the right.
    const QRectF r(0.0, 0.0, width() - 3.0, height() - 3.0);
    const QRectF inner = r.adjusted(1.0, 1.0, -1.0, -1.0);
    // The shadow: offset (1, 1), device black at alpha 0.2 (its half-point blur is not drawn).
    painter.fillRect(r.translated(1.0, 1.0), QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.2f));
    painter.fillRect(r, NSColor::rgb(0x000000, 0.5f));
    // Angle 90: location 0 at the bottom edge, location 1 at the top (y up here).
    QLinearGradient gradient(0.0, inner.top(), 0.0, inner.bottom());
    gradient.setColorAt(0.0, NSColor::rgb(pressed ? 0xAD5B19 : 0xB26101, 1.0f));
    gradient.setColorAt(1.0, NSColor::rgb(pressed ? 0xD37401 : 0xD87908, 1.0f));
    painter.fillRect(inner, gradient);
    painter.restore();

    const QRectF titleRect(r.x(), r.y() + (r.height() - textHeight_) / 2.0, r.width(), titleHeight(text(), font()));
    drawCentredTitle(painter, ui::yUp(titleRect, height()), text(), font(),
                     QColor::fromRgbF(1.0f, 1.0f, 1.0f, isEnabled() ? 0.75f : 0.5f));
}
