#pragma once
#include "platform/ui/nib_object.h"

#include <QPushButton>

// The reset button of the panels: the bundle's "Refresh.png", dim until the mouse is over the area
// that it resets (the panel's hover tracking sets mouseIsOver), nothing at all while disabled.
class HoverButton : public QPushButton, public ui::NibObject {
public:
    explicit HoverButton(QWidget* parent = nullptr);

    bool mouseIsOver() const { return mouseIsOver_; }
    void setMouseIsOver(bool over) { mouseIsOver_ = over; }

    void awakeFromNib() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mouseIsOver_ = false;
};
