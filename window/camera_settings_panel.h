#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// Exposure, white balance with its picker, the output transform and false colours.
class CameraSettingsPanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    CameraSettingsOwner* owner() const { return owner_; }
    void setOwner(CameraSettingsOwner* owner) { owner_ = owner; }

private:
    CameraSettingsOwner* owner_ = nullptr;
};
