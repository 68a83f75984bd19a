#pragma once
#include "window/panel_owners.h"
#include "platform/ui/view.h"

// The source and target ranges and the colour-space-conversion-only switch.
class CameraAdvancedPanel : public ui::View {
public:
    using ui::View::View;

    CameraAdvancedOwner* owner() const { return owner_; }
    void setOwner(CameraAdvancedOwner* owner) { owner_ = owner; }

    // The values the panel shows (its views come with the panel's own code).
    bool usingCST() const { return usingCST_; }
    bool srcRange() const { return srcRange_; }
    bool tgtRange() const { return tgtRange_; }
    void setUsingCST(bool usingCST) { usingCST_ = usingCST; }
    void setSrcRange(bool fullRange) { srcRange_ = fullRange; }
    void setTgtRange(bool fullRange) { tgtRange_ = fullRange; }

private:
    bool usingCST_ = false;
    bool srcRange_ = false;
    bool tgtRange_ = false;

private:
    CameraAdvancedOwner* owner_ = nullptr;
};
