#pragma once
#include "window/camera_selector.h"
#include "window/panel_base.h"
#include "window/panel_owners.h"

class OrangeButton;

// The source and target camera choice and a download button for a chosen profile whose pack file
// is missing; its height is the two selectors' plus the button's box while the button shows.
class CameraSelectorPanel : public PanelBase, public CameraSelectorListener {
public:
    explicit CameraSelectorPanel(QWidget* parent = nullptr);

    // Outlets (made with the panel, as the window's nib lays it out).
    CameraSelector* srcCameraSelectBox = nullptr;
    CameraSelector* tgtCameraSelectBox = nullptr;
    QWidget* downloadButtonBox = nullptr;
    OrangeButton* downloadButton = nullptr;

    CameraSelectionOwner* owner() const { return owner_; }
    void setOwner(CameraSelectionOwner* owner) { owner_ = owner; }

    void awakeFromNib() override;

    int srcProfileID() const;
    int tgtProfileID() const;
    // Ids pushed from the host: shown, not reported.
    void setSrcProfileID(int profileID);
    void setTgtProfileID(int profileID);

    // A pick in either selector: reported to the owner as the source or target profile; the
    // download button shows exactly when that profile (id 2 or more) has no pack file.
    void cameraSelectionChanged(CameraSelector* selector, int profileID) override;

    bool downloadButtonVisible() const { return downloadButtonVisible_; }
    // Shows or hides the button, resizes the panel and asks the owner to re-stack the window.
    void setDownloadButtonState(bool visible);
    void setPanelHeight();
    // The button's action: downloads the packs of the chosen profiles that are missing. A download
    // that cannot be started is logged; the window goes on.
    void downloadClicked();

private:
    CameraSelectionOwner* owner_ = nullptr;
    bool downloadButtonVisible_ = false;
};
