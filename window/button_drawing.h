#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The height of a title's single-line size with the font.
qreal titleHeight(const QString& title, const QFont& font);

// Draws the title centred horizontally in the rectangle (Qt coordinates), from its top.
void drawCentredTitle(QPainter& painter, const QRectF& rect, const QString& title, const QFont& font,
                      const QColor& colour);
