/*
 * Measures and paints button titles. titleHeight measures a single line, whereas drawCentredTitle
 * wraps a title wider than its rectangle.
 */
#include "window/button_drawing.h"

#include <QFontMetricsF>
#include <QPainter>

qreal titleHeight(const QString& title, const QFont& font) {
    return QFontMetricsF(font).size(Qt::TextSingleLine, title).height();
}

void drawCentredTitle(QPainter& painter, const QRectF& rect, const QString& title, const QFont& font,
                      const QColor& colour) {
    // Save and restore keep the font and pen from reaching the caller's later drawing.
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
    painter.restore();
}
