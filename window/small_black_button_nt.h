#pragma once
#include "platform/ui/nib_object.h"

#include <QPushButton>

// A dark rounded push button that draws itself; `inverted` swaps its light and dark colours.
// Not flipped: its drawing is laid out from the bottom-left corner.
class SmallBlackButtonNT : public QPushButton, public ui::NibObject {
public:
    explicit SmallBlackButtonNT(QWidget* parent = nullptr);

    bool inverted() const { return inverted_; }
    void setInverted(bool inverted);
    bool showPressed() const { return showPressed_; }
    void setShowPressed(bool showPressed) { showPressed_ = showPressed; }
    float textHeight() const { return textHeight_; }

    // The colours of a state, as 0xRRGGBB.
    struct Look {
        unsigned fill, stroke, title;
    };
    static Look look(bool inverted, bool pressed);

    // The title laid out at the button's width less 3.
    void awakeFromNib() override;
    static float heightForStringDrawing(const QString& text, const QFont& font, float width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool inverted_ = false;
    bool showPressed_ = false;  // kept for the nib; the drawing follows the real pressed state
    float textHeight_ = 0.0f;
};
