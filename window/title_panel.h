#pragma once
#include "platform/ui/view.h"

// The top of the window: the product logo, centred. Not flipped.
class TitlePanel : public ui::View {
public:
    explicit TitlePanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
