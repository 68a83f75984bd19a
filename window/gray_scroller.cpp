/*
 * Paints a scroll bar by hand: the slot fills the widget, then a rounded knob is laid over it
 * where the current style places the slider. The style sheet set on waking and the painting work
 * together, since the knob's place comes from the style's own layout.
 */
#include "window/gray_scroller.h"

#include "platform/ui/ns_color.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

GrayScroller::GrayScroller(QWidget* parent) : GrayScroller(Qt::Vertical, parent) {}

GrayScroller::GrayScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), bgColor_(NSColor::rgb(0x161616, 1.0f)) {}

void GrayScroller::awakeFromNib() {
    // No arrows: the slider part takes the whole length (the paint below draws none either). Added
    // to the nib's own style, which sets the scroller's width.
    setStyleSheet(
        styleSheet() +
        " QScrollBar { margin: 0px; } QScrollBar::add-line, QScrollBar::sub-line { height: 0px; width: 0px; }");
}

void GrayScroller::drawKnobSlot(QPainter& painter, const QRectF&, bool) {
    painter.fillRect(rect(), NSColor::rgb(0x161616, 1.0f));
}

void GrayScroller::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawKnobSlot(painter, rect(), false);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // With nothing to scroll, the maximum equals the minimum and just the slot is shown.
    if (knob.isEmpty() || maximum() <= minimum()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF k = QRectF(knob).adjusted(3.0, 2.0, -3.0, -2.0);
    // Half the shorter side gives round ends in either orientation.
    const qreal radius = std::min(k.width(), k.height()) / 2.0;
    path.addRoundedRect(k, radius, radius);
    painter.fillPath(path, QColor(255, 255, 255, 90));
}
