#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// The master and red, green and blue curves.
class CurvePanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    CurvesOwner* owner() const { return owner_; }
    void setOwner(CurvesOwner* owner) { owner_ = owner; }

private:
    CurvesOwner* owner_ = nullptr;
};
