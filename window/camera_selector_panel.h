#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// The source and target camera profile choice; its height follows the chosen profiles.
class CameraSelectorPanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    CameraSelectionOwner* owner() const { return owner_; }
    void setOwner(CameraSelectionOwner* owner) { owner_ = owner; }

    // The values the panel shows (its views come with the panel's own code).
    int srcProfileID() const { return srcProfileID_; }
    int tgtProfileID() const { return tgtProfileID_; }
    void setSrcProfileID(int profileID) { srcProfileID_ = profileID; }
    void setTgtProfileID(int profileID) { tgtProfileID_ = profileID; }
    bool downloadButtonVisible() const { return downloadButtonVisible_; }
    void setDownloadButtonState(bool visible) { downloadButtonVisible_ = visible; }

private:
    int srcProfileID_ = 0;
    int tgtProfileID_ = 0;
    bool downloadButtonVisible_ = false;

private:
    CameraSelectionOwner* owner_ = nullptr;
};
