#pragma once
#include "window/panel_owners.h"
#include <array>
#include "window/panel_base.h"

// The hue, saturation and lightness curves over hue.
class HSLCurvePanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    HSLCurvesOwner* owner() const { return owner_; }
    void setOwner(HSLCurvesOwner* owner) { owner_ = owner; }

    // The values the panel shows (its views come with the panel's own code).
    std::array<CurvePointList, 3>& handles() { return handles_; }
    void setHandles(const CurvePointList& points, int mode)
    {
        if (mode >= 0 && mode < 3)
            handles_[mode] = points;
    }

private:
    std::array<CurvePointList, 3> handles_;

private:
    HSLCurvesOwner* owner_ = nullptr;
};
