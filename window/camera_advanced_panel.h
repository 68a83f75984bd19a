#pragma once
#include "window/panel_owners.h"
#include "platform/ui/view.h"

// The source and target ranges and the colour-space-conversion-only switch.
class CameraAdvancedPanel : public ui::View {
public:
    using ui::View::View;

    CameraAdvancedOwner* owner() const { return owner_; }
    void setOwner(CameraAdvancedOwner* owner) { owner_ = owner; }

private:
    CameraAdvancedOwner* owner_ = nullptr;
};
