#pragma once
#include "platform/ui/nib_object.h"

#include <QColor>
#include <QScrollBar>

// A scroller with a flat dark slot and no arrows (vertical unless asked otherwise).
class GrayScroller : public QScrollBar, public ui::NibObject {
public:
    explicit GrayScroller(QWidget* parent = nullptr);
    explicit GrayScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& colour) { bgColor_ = colour; }

    void awakeFromNib() override;

    // Fills the whole scroller with 0x161616, whatever rectangle is asked for.
    void drawKnobSlot(QPainter& painter, const QRectF& slotRect, bool highlight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor bgColor_;
};
