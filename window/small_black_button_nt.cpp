/*
 * Draws a rounded push button in one of four colour sets, chosen by the inverted flag and Qt's own
 * down state. The title's height is measured in awakeFromNib and kept for paintEvent, so text,
 * font and width must be set before that call, and the call must come before painting.
 */
#include "window/small_black_button_nt.h"

#include "platform/ui/ns_color.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/y_up.h"
#include "window/button_drawing.h"

#include <QPainter>
#include <QPainterPath>

SmallBlackButtonNT::SmallBlackButtonNT(QWidget* parent) : QPushButton(parent) {}

void SmallBlackButtonNT::setInverted(bool inverted) {
    if (inverted_ == inverted) return;
    inverted_ = inverted;
    update();
}

float SmallBlackButtonNT::heightForStringDrawing(const QString& text, const QFont& font, float width) {
    return ui::heightForStringDrawing(text, font, width);
}

void SmallBlackButtonNT::awakeFromNib() {
    textHeight_ = heightForStringDrawing(text(), font(), static_cast<float>(width()) - 3.0f);
}

namespace {

QPainterPath roundedRect(const QRectF& r, qreal radius) {
    // Like a bezier path's rounded rectangle, a radius larger than half a side is cut to it.
    const qreal clamped = std::min({radius, r.width() / 2.0, r.height() / 2.0});
    // A radius of 15 on a 100 x 24 button is cut to 12, half the height.
    QPainterPath path;
    path.addRoundedRect(r, clamped, clamped);
    return path;
}

}  // namespace

SmallBlackButtonNT::Look SmallBlackButtonNT::look(bool inverted, bool pressed) {
    // normal, normal pressed, inverted, inverted pressed
    static constexpr Look looks[4] = {
        {0x707070, 0x151515, 0x1A1A1A},
        {0x5E5E5E, 0x1A1A1A, 0x1A1A1A},
        {0x1A1A1A, 0x5E5E5E, 0x707070},
        {0x151515, 0x707070, 0x707070},
    };
    // Inverted adds 2 and pressed adds 1, so both together pick entry 3, fill 0x151515.
    return looks[(inverted ? 2 : 0) + (pressed ? 1 : 0)];
}

void SmallBlackButtonNT::paintEvent(QPaintEvent*) {
    const Look look = SmallBlackButtonNT::look(inverted_, isDown());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    painter.fillPath(roundedRect(b, 15.0), NSColor::rgb(0x000000, 0.5f));
    // The 1-pixel inset leaves a rim of the half-transparent black and room for the stroke's outer
    // half.
    const QPainterPath inner = roundedRect(b.adjusted(1.0, 1.0, -1.0, -1.0), 15.0);
    painter.fillPath(inner, NSColor::rgb(look.fill, 1.0f));
    painter.strokePath(inner, QPen(NSColor::rgb(look.stroke, 1.0f), 1.0));

    // At height 24 and textHeight_ 14 the title starts 5 above the bottom edge.
    const QRectF titleRect(b.x(), b.y() + (b.height() - textHeight_) / 2.0, b.width(), titleHeight(text(), font()));
    drawCentredTitle(painter, ui::yUp(titleRect, height()), text(), font(), NSColor::rgb(look.title, 1.0f));
}
