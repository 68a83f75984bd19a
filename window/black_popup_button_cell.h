#pragma once
#include "platform/ui/nib_object.h"

#include <QComboBox>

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

    // The rectangle that the title is drawn in, inside the given frame: the frame less the
    // chevrons' end.
    static QRectF titleRectForBounds(const QRectF& frame);

protected:
    void paintEvent(QPaintEvent* event) override;
};
