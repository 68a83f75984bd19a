#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// The source and target camera profile choice; its height follows the chosen profiles.
class CameraSelectorPanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    CameraSelectionOwner* owner() const { return owner_; }
    void setOwner(CameraSelectionOwner* owner) { owner_ = owner; }

private:
    CameraSelectionOwner* owner_ = nullptr;
};
