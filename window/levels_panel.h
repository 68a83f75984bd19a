#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// The levels handles over the output histogram.
class LevelsPanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    LevelsOwner* owner() const { return owner_; }
    void setOwner(LevelsOwner* owner) { owner_ = owner; }

private:
    LevelsOwner* owner_ = nullptr;
};
