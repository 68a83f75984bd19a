#pragma once
#include "platform/ui/nib_object.h"

#include <QComboBox>
#include <algorithm>

// A popup button drawn as a near-black box with a light double chevron at its right end and a
// light, right-aligned title. Flipped, like every control.
class BlackPopupButtonCell : public QComboBox, public ui::NibObject {
public:
    explicit BlackPopupButtonCell(QWidget* parent = nullptr);

    void drawWithFrame(QPainter& painter, const QRectF& frame);
    void DrawFill(QPainter& painter, const QRectF& frame);
    void DrawButton(QPainter& painter, const QRectF& frame);
    // Draws the title in the title rectangle and answers that rectangle.
    QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& rect);
    static float heightForStringDrawing(const QString& text, const QFont& font, float width);
    // The title as drawn in a title rectangle of the given width: whole when it fits, else cut at
    // its end with an ellipsis, so that its beginning always shows.
    QString shownTitle(const QString& title, double titleRectWidth) const;
    // The width that a title may take in a title rectangle of the given width.
    static double titleWidth(double titleRectWidth) { return std::max(0.0, titleRectWidth - 8.0); }

    // The rectangle that the title is drawn in, inside the given frame: the frame less the
    // chevrons' end.
    static QRectF titleRectForBounds(const QRectF& frame);

protected:
    void paintEvent(QPaintEvent* event) override;
};
