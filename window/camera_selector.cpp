/*
 * Runs three dependent popups over the camera records and holds the id of the chosen profile. A
 * pick goes to selectionsChanged, which refills the popups below the one used, takes the new id
 * and reports it to the owner. A pick in the last popup refills nothing and looks its id up in the
 * camera map. setProfileID with an id works in reverse: it fills all three popups from the id and
 * reports nothing.
 */
#include "window/camera_selector.h"

#include <QLabel>

#include "global_record/global_data.h"
#include "window/black_popup_button_cell.h"
#include "window/geometry/camera_menu.h"
#include "window/window_controller_access.h"

namespace {

// The camera list's name of an item, kept as the item's data; its title is the name shown.
constexpr int kNameRole = Qt::UserRole + 1;

// Reads the name stored with the item, not its title; with nothing selected the name is empty.
std::string nameOf(const QComboBox* popup) {
    const int index = popup->currentIndex();
    if (index < 0) return {};
    return popup->itemData(index, kNameRole).toByteArray().toStdString();
}

void fill(QComboBox* popup, const camera_menu::Menu& menu) {
    popup->clear();
    for (const std::string& name : menu.names) {
        popup->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        // The name's bytes are kept as they came, so a lookup gets exactly the list's spelling
        // even if the conversion to a title had to replace invalid UTF-8. The item just added is
        // the last, hence count() - 1.
        popup->setItemData(popup->count() - 1, QByteArray(name.data(), static_cast<qsizetype>(name.size())), kNameRole);
    }
    // Qt selects the first item added to an empty popup by itself, so the menu's own selection has
    // to be set after the loop.
    popup->setCurrentIndex(menu.selected);
}

void selectTitle(QComboBox* popup, const QString& title) {
    // A title that is not in the popup leaves the selection as it is.
    const int index = popup->findText(title, Qt::MatchExactly);
    if (index >= 0) popup->setCurrentIndex(index);
}

// Answers null both without a global record and with one that has no camera records, so callers
// need a single check.
const CameraRecordList* cameraRecords() {
    const GlobalData* record = windowGlobalRecord();
    return record != nullptr ? record->cameraRecords : nullptr;
}

QLabel* label(QWidget* parent, const char* text, const QRect& geometry) {
    auto* made = new QLabel(text, parent);
    made->setStyleSheet("QLabel { color: #A0A0A0; background: transparent; }");
    QFont font = made->font();
    font.setPointSizeF(8.5);
    made->setFont(font);
    made->setGeometry(geometry);
    return made;
}

}  // namespace

CameraSelector::CameraSelector(QWidget* parent) : ui::View(parent) {
    resize(438, 96);
    // The nib's layout: manufacturer and model side by side, the profile on a row of its own
    // across the whole width, each popup under its label. A profile name carries both the log
    // curve and the colour space, the longest names of the list; the model and profile popups
    // take any extra width of the window.
    const QRect makeFrame(12, 22, 150, 26), modelFrame(174, 22, 252, 26), profileFrame(12, 66, 414, 26);
    // Each label takes its left edge and width from its popup's frame and ends 2 pixels above it:
    // 6 + 14 = 20 against 22, and 50 + 14 = 64 against 66.
    makeLabel = label(this, "Manufacturer", QRect(makeFrame.x(), 6, makeFrame.width(), 14));
    modelLabel = label(this, "Model", QRect(modelFrame.x(), 6, modelFrame.width(), 14));
    profileLabel = label(this, "Profile", QRect(profileFrame.x(), 50, profileFrame.width(), 14));
    struct Place {
        BlackPopupButtonCell** popup;
        QRect frame;
        unsigned mask;
    };
    // Each row carries the address of a member, so the loop can create the popup and store it in
    // the right field.
    const Place places[] = {{&makePopup, makeFrame, ui::viewNotSizable},
                            {&modelPopup, modelFrame, ui::viewWidthSizable},
                            {&profilePopup, profileFrame, ui::viewWidthSizable}};
    for (const Place& place : places) {
        auto* popup = new BlackPopupButtonCell(this);
        popup->setGeometry(place.frame);
        ui::setAutoresizingMask(popup, place.mask);
        // Qt emits activated only when the user picks an item, even the current one again. Filling
        // a popup or setting its index from code therefore does not come back here.
        QObject::connect(popup, &QComboBox::activated, this, [this, popup] { selectionsChanged(popup); });
        *place.popup = popup;
    }
}

void CameraSelector::awakeFromNib() {
    for (QComboBox* popup : {static_cast<QComboBox*>(makePopup), static_cast<QComboBox*>(modelPopup),
                             static_cast<QComboBox*>(profilePopup)}) {
        const QRect g = popup->geometry();
        // Reduces the height from the constructor's 26 to 23; position and width stay.
        popup->setGeometry(g.x(), g.y(), g.width(), 23);
    }
}

QString CameraSelector::make() const { return makePopup->currentText(); }
QString CameraSelector::model() const { return modelPopup->currentText(); }
QString CameraSelector::profile() const { return profilePopup->currentText(); }
// These three setters change only what their popup shows: they neither refill the popups below nor
// touch profileID_.
void CameraSelector::setMake(const QString& title) { selectTitle(makePopup, title); }
void CameraSelector::setModel(const QString& title) { selectTitle(modelPopup, title); }
void CameraSelector::setProfile(const QString& title) { selectTitle(profilePopup, title); }

void CameraSelector::setProfileID(int profileID) {
    // The id is stored even when there are no records to look it up in; the popups are then filled
    // from default menus.
    profileID_ = profileID;
    camera_menu::Menus menus;
    if (const CameraRecordList* records = cameraRecords()) menus = camera_menu::menusForProfile(*records, profileID);
    fill(makePopup, menus.make);
    fill(modelPopup, menus.model);
    fill(profilePopup, menus.profile);
}

void CameraSelector::selectionsChanged(QObject* popup) {
    // The sender is told apart by its address, which is the same pointer that the constructor's
    // connection captured.
    if (popup == makePopup)
        setModels();
    else if (popup == modelPopup)
        setProfiles();
    else if (popup == profilePopup)
        setProfileID();
}

void CameraSelector::setModels() {
    const std::string make = nameOf(makePopup);
    // The lower popups are emptied before the lookup, so a manufacturer without a result does not
    // go on showing another one's models. On such an early return profileID_ keeps its former
    // value and the owner hears nothing.
    modelPopup->clear();
    profilePopup->clear();
    const CameraRecordList* records = cameraRecords();
    if (records == nullptr) return;
    const auto cascade = camera_menu::modelsOf(*records, make);
    if (!cascade) return;  // a manufacturer without a profile offers nothing to pick
    fill(modelPopup, cascade->model);
    fill(profilePopup, cascade->profile);
    // The cascade brings the id that belongs to its own preselected model and profile, so no
    // second lookup is needed. The id is set before report, which passes it on.
    profileID_ = cascade->profileID;
    report();
}

void CameraSelector::setProfiles() {
    const std::string make = nameOf(makePopup);
    const std::string model = nameOf(modelPopup);
    // The model popup keeps its items here, because the pick was made in it; only the profiles
    // depend on the new model.
    profilePopup->clear();
    const CameraRecordList* records = cameraRecords();
    if (records == nullptr) return;
    const auto cascade = camera_menu::profilesOf(*records, make, model);
    if (!cascade) return;
    fill(profilePopup, cascade->profile);
    profileID_ = cascade->profileID;
    report();
}

// Unlike the overload that takes an id, this one derives the id from the three names now selected,
// and it does report.
void CameraSelector::setProfileID() {
    const GlobalData* record = windowGlobalRecord();
    if (record == nullptr || record->cameraMap == nullptr) return;
    const auto id =
        camera_menu::profileIdFor(*record->cameraMap, nameOf(makePopup), nameOf(modelPopup), nameOf(profilePopup));
    // Names that match no profile leave the former id in force, unreported.
    if (!id) return;
    profileID_ = *id;
    report();
}

void CameraSelector::report() {
    // The owner is optional; without one the new id is still kept in profileID_.
    if (owner_ != nullptr) owner_->cameraSelectionChanged(this, profileID_);
}
