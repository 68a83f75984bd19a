/*
 * Keeps a colour space value and a popup item in step. The tables translate both ways, because
 * item order differs from value order: item 1 stands for value 3. A choice in the popup goes to
 * the owner, while a value set from the host does not.
 */
#include "window/hdr_panel.h"

#include "window/black_popup_button_cell.h"
#include "window/geometry/camera_settings_tables.h"

#include <QLabel>

HDRPanel::HDRPanel(QWidget* parent) : ui::View(parent) {
    resize(438, 56);
    auto* title = new QLabel("Project Color Space", this);
    title->setStyleSheet("QLabel { color: #B0B0B0; background: transparent; }");
    ui::setFrame(title, QRectF(10, 18, 150, 18));
    projectColorSpaceSelection = new BlackPopupButtonCell(this);
    ui::setFrame(projectColorSpaceSelection, QRectF(210, 16, 160, 22));
    // The activated signal fires for a user's choice alone, so setCurrentIndex in
    // setProjectColorSpaceIdx reports nothing back.
    QObject::connect(projectColorSpaceSelection, QOverload<int>::of(&QComboBox::activated), this,
                     [this] { projectColorSpaceIndexChanged(); });
}

void HDRPanel::awakeFromNib() {
    projectColorSpaceIdx_ = 0;
    projectColorSpaceSelection->clear();
    projectColorSpaceSelection->addItems(QString(camera_settings_tables::kProjectColorSpaceItems).split('|'));
}

void HDRPanel::setProjectColorSpaceIdx(int value) {
    projectColorSpaceIdx_ = value;
    const int item = camera_settings_tables::item_of_project_color_space(value);
    // The popup is empty until awakeFromNib fills it; the value is kept even when its item cannot
    // be selected yet.
    if (item < projectColorSpaceSelection->count()) projectColorSpaceSelection->setCurrentIndex(item);
    setNeedsDisplay();
}

void HDRPanel::projectColorSpaceIndexChanged() {
    projectColorSpaceIdx_ =
        camera_settings_tables::project_color_space_of_item(projectColorSpaceSelection->currentIndex());
    if (owner_ != nullptr) owner_->projectColorSpaceChanged(projectColorSpaceIdx_);
}
