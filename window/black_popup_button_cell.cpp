/*
 * Paints a combo box by hand instead of leaving it to the widget style. A paint event hands the
 * widget's rectangle to drawWithFrame, which lays down the fill, then the chevrons, then the
 * title, each over the one before. The title's room is narrowed twice, first by titleRectForBounds
 * and then by titleWidth, and a title still too long is shortened.
 */
#include "window/black_popup_button_cell.h"

#include "platform/ui/ns_color.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/wheel_to_holder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

BlackPopupButtonCell::BlackPopupButtonCell(QWidget* parent) : QComboBox(parent) {
    // The wheel scrolls the window; the selection changes only by a choice from the menu.
    ui::passWheelToHolder(this);
}

float BlackPopupButtonCell::heightForStringDrawing(const QString& text, const QFont& font, float width) {
    return ui::heightForStringDrawing(text, font, width);
}

QRectF BlackPopupButtonCell::titleRectForBounds(const QRectF& frame) {
    // A frame 150 wide gives a title rectangle from 4 to 132, which is where DrawButton starts the
    // chevrons (150 - 18). The max keeps a very narrow frame from giving a negative width.
    return QRectF(frame.x() + 4.0, frame.y(), std::max(0.0, frame.width() - 22.0), frame.height());
}

void BlackPopupButtonCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawWithFrame(painter, rect());
}

void BlackPopupButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
    DrawFill(painter, frame);
    DrawButton(painter, frame);
    drawTitle(painter, currentText(), titleRectForBounds(frame));
}

void BlackPopupButtonCell::DrawFill(QPainter& painter, const QRectF& f) {
    // The fill leaves the frame's first column and first row unpainted.
    painter.fillRect(QRectF(f.x() + 1.0, f.y() + 1.0, f.width() - 1.0, f.height() - 1.0), NSColor::rgb(0x111111, 1.0f));
}

void BlackPopupButtonCell::DrawButton(QPainter& painter, const QRectF& f) {
    // Only the horizontal place follows the frame; the heights are fixed, from 5 to 17 in the
    // painter's coordinates.
    const double a = f.width() - 18.0;
    QPainterPath down;
    down.moveTo(a, 13.0);
    down.lineTo(a + 3.5, 17.0);
    down.lineTo(a + 7.0, 13.0);
    QPainterPath up;
    up.moveTo(a, 9.0);
    up.lineTo(a + 3.5, 5.0);
    up.lineTo(a + 7.0, 9.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.75f), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(down);
    painter.drawPath(up);
    painter.restore();
}

QRectF BlackPopupButtonCell::drawTitle(QPainter& painter, const QString& title, const QRectF& r) {
    // The very large width keeps the title from wrapping, so h is its unwrapped height.
    const float h = heightForStringDrawing(title, font(), 10000.0f);
    double y = r.y() + (r.height() - h) / 2.0;
    // A text height of 17 is moved up by one: in a rectangle 23 high the title starts at 2 instead
    // of 3.
    if (h == 17.0f) y -= 1.0;
    const double titleHeight = QFontMetricsF(font()).size(Qt::TextSingleLine, title).height();
    painter.save();
    painter.setFont(font());
    painter.setPen(NSColor::rgb(isEnabled() ? 0xD6D6D6 : 0x404040, 1.0f));
    // The right-aligned text ends 8 short of the title rectangle: in one 128 wide it has 120.
    // shownTitle cuts to the same width, so text and room agree.
    painter.drawText(QRectF(r.x(), y, titleWidth(r.width()), titleHeight), Qt::AlignRight | Qt::AlignTop,
                     shownTitle(title, r.width()));
    painter.restore();
    return r;
}

QString BlackPopupButtonCell::shownTitle(const QString& title, double titleRectWidth) const {
    // Drawn right-aligned, a title wider than its room would lose its beginning; it loses its end.
    return QFontMetricsF(font()).elidedText(title, Qt::ElideRight, titleWidth(titleRectWidth));
}
