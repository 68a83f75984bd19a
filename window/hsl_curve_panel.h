#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// The hue, saturation and lightness curves over hue.
class HSLCurvePanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    HSLCurvesOwner* owner() const { return owner_; }
    void setOwner(HSLCurvesOwner* owner) { owner_ = owner; }

private:
    HSLCurvesOwner* owner_ = nullptr;
};
