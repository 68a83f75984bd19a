#pragma once
#include "platform/ui/view.h"

// The dark root view of the window's content.
class BackingView : public ui::View {
public:
    explicit BackingView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
