#pragma once
#include "window/panel_owners.h"
#include "platform/ui/view.h"

// The project colour space.
class HDRPanel : public ui::View {
public:
    using ui::View::View;

    HDRPanelOwner* owner() const { return owner_; }
    void setOwner(HDRPanelOwner* owner) { owner_ = owner; }

    // The values the panel shows (its views come with the panel's own code).
    int projectColorSpaceIdx() const { return projectColorSpaceIdx_; }
    void setProjectColorSpaceIdx(int value) { projectColorSpaceIdx_ = value; }

private:
    int projectColorSpaceIdx_ = 0;

private:
    HDRPanelOwner* owner_ = nullptr;
};
