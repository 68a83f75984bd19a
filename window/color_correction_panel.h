#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// The three colour wheels, lift-gamma-gain and saturation.
class ColorCorrectionPanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    ColorCorrectionOwner* owner() const { return owner_; }
    void setOwner(ColorCorrectionOwner* owner) { owner_ = owner; }

    // The values the panel shows (its views come with the panel's own code).
    double saturation() const { return saturation_; }
    void setSaturation(double value) { saturation_ = value; }
    ColorBallInfo ballInfo() const { return ballInfo_; }
    void setBallInfo(ColorBallInfo info) { ballInfo_ = info; }
    LGGInfo lggInfo() const { return lggInfo_; }
    void setLggInfo(LGGInfo info) { lggInfo_ = info; }

private:
    double saturation_ = 100.0;
    ColorBallInfo ballInfo_{};
    LGGInfo lggInfo_{0.5, 0.5, 0.5};

private:
    ColorCorrectionOwner* owner_ = nullptr;
};
