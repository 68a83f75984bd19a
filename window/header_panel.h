#pragma once
#include "platform/ui/view.h"

#include <QPushButton>

// The title bar of a section of the window, with its Hide/Show text and image buttons.
// Not flipped.
class HeaderPanel : public ui::View {
public:
    explicit HeaderPanel(QWidget* parent = nullptr);

    QPushButton* hideText = nullptr;    // outlet: reads "Hide" or "Show"
    QPushButton* hideButton = nullptr;  // outlet: the matching image

    // "Hide" and the remove image when open, "Show" and the go-down image when closed.
    void setButtonState(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
};
