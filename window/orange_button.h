#pragma once
#include "platform/ui/nib_object.h"

#include <QPushButton>

// An orange push button with a vertical gradient and a soft shadow, used for the window's main
// actions. Not flipped: its drawing is laid out from the bottom-left corner.
class OrangeButton : public QPushButton, public ui::NibObject {
public:
    explicit OrangeButton(QWidget* parent = nullptr);

    bool showGray() const { return showGray_; }
    void setShowGray(bool showGray) { showGray_ = showGray; }
    float textHeight() const { return textHeight_; }

    void awakeFromNib() override;
    static float heightForStringDrawing(const QString& text, const QFont& font, float width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float textHeight_ = 0.0f;
    bool showPressed_ = false;  // kept for the nib; not drawn
    bool showGray_ = false;     // kept for the nib; not drawn
};
