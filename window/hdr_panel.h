#pragma once
#include "window/panel_owners.h"
#include "platform/ui/view.h"

// The project colour space.
class HDRPanel : public ui::View {
public:
    using ui::View::View;

    HDRPanelOwner* owner() const { return owner_; }
    void setOwner(HDRPanelOwner* owner) { owner_ = owner; }

private:
    HDRPanelOwner* owner_ = nullptr;
};
