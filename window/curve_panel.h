#pragma once
#include "window/panel_owners.h"
#include <array>
#include "window/panel_base.h"

// The master and red, green and blue curves.
class CurvePanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    CurvesOwner* owner() const { return owner_; }
    void setOwner(CurvesOwner* owner) { owner_ = owner; }

    // The values the panel shows (its views come with the panel's own code).
    std::array<CurvePointList, 4>& handles() { return handles_; }
    void setHandles(const CurvePointList& points, int mode)
    {
        if (mode >= 0 && mode < 4)
            handles_[mode] = points;
    }

private:
    std::array<CurvePointList, 4> handles_;

private:
    CurvesOwner* owner_ = nullptr;
};
