#include "window/camera_selector_panel.h"

#include <exception>

#include "camera_profiles/plugin_reg_funcs.h"
#include "platform/log/shr_log.h"
#include "window/orange_button.h"
#include "window/window_controller_access.h"

CameraSelectorPanel::CameraSelectorPanel(QWidget* parent) : PanelBase(parent) {
    resize(438, 192);
    // Laid out from the top, so that the download box at the bottom shows and hides as the
    // panel's height follows it. The selectors take the panel's width.
    srcCameraSelectBox = new CameraSelector(this);
    srcCameraSelectBox->setGeometry(0, 0, 438, 96);
    tgtCameraSelectBox = new CameraSelector(this);
    tgtCameraSelectBox->setGeometry(0, 96, 438, 96);
    downloadButtonBox = new QWidget(this);
    downloadButtonBox->setGeometry(0, 192, 438, 36);
    for (QWidget* view :
         {static_cast<QWidget*>(srcCameraSelectBox), static_cast<QWidget*>(tgtCameraSelectBox), downloadButtonBox})
        ui::setAutoresizingMask(view, ui::viewWidthSizable);
    downloadButton = new OrangeButton(downloadButtonBox);
    downloadButton->setText("Download Profile");
    downloadButton->setGeometry(148, 4, 142, 28);
    QObject::connect(downloadButton, &QPushButton::clicked, this, [this] { downloadClicked(); });
}

void CameraSelectorPanel::awakeFromNib() {
    srcCameraSelectBox->setOwner(this);
    tgtCameraSelectBox->setOwner(this);
    downloadButtonVisible_ = false;
    setPanelHeight();
}

int CameraSelectorPanel::srcProfileID() const { return srcCameraSelectBox->profileID(); }
int CameraSelectorPanel::tgtProfileID() const { return tgtCameraSelectBox->profileID(); }
void CameraSelectorPanel::setSrcProfileID(int profileID) { srcCameraSelectBox->setProfileID(profileID); }
void CameraSelectorPanel::setTgtProfileID(int profileID) { tgtCameraSelectBox->setProfileID(profileID); }

void CameraSelectorPanel::cameraSelectionChanged(CameraSelector* selector, int profileID) {
    if (owner_ != nullptr) {
        if (selector == srcCameraSelectBox)
            owner_->srcProfileChanged(profileID);
        else if (selector == tgtCameraSelectBox)
            owner_->tgtProfileChanged(profileID);
    }
    GlobalData* record = windowGlobalRecord();
    setDownloadButtonState(profileID >= 2 && record != nullptr &&
                           !PluginRegFuncs::profileInFilesystem(record, profileID));
}

void CameraSelectorPanel::setDownloadButtonState(bool visible) {
    downloadButtonVisible_ = visible;
    setPanelHeight();
    if (owner_ != nullptr) owner_->resizeUI();
    downloadButton->update();
}

void CameraSelectorPanel::setPanelHeight() {
    double height = 0.0;
    if (srcCameraSelectBox != nullptr) height += srcCameraSelectBox->height();
    if (tgtCameraSelectBox != nullptr) height += tgtCameraSelectBox->height();
    if (downloadButtonBox != nullptr) {
        if (downloadButtonVisible_) height += downloadButtonBox->height();
        downloadButtonBox->setVisible(downloadButtonVisible_);
    }
    if (downloadButton != nullptr) downloadButton->setEnabled(downloadButtonVisible_);
    setPopupHeight(this, height);
}

void CameraSelectorPanel::downloadClicked() {
    GlobalData* record = windowGlobalRecord();
    if (record == nullptr) return;
    const auto missing = [record](int id) { return PluginRegFuncs::profileInFilesystem(record, id) ? 0 : id; };
    const int source = missing(srcProfileID());
    const int target = missing(tgtProfileID());
    try {
        PluginRegFuncs::LaunchDownloader(record, source, target);
    } catch (const std::exception& error) {
        shrLog("Error while running downloader: %s\n", error.what());
    }
}
