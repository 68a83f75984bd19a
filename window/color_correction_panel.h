#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// The three colour wheels, lift-gamma-gain and saturation.
class ColorCorrectionPanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    ColorCorrectionOwner* owner() const { return owner_; }
    void setOwner(ColorCorrectionOwner* owner) { owner_ = owner; }

private:
    ColorCorrectionOwner* owner_ = nullptr;
};
