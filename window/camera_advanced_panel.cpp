/*
 * Keeps four check boxes in step with three flags. A click runs cstChoiceChanged or rangeChanged,
 * which read the new box state, update the flag and tell the owner, if there is one. The setters
 * go the other way: they store the flag and set the boxes without telling the owner.
 */
#include "window/camera_advanced_panel.h"

#include <QCheckBox>

namespace {

QCheckBox* choice(QWidget* parent, const char* title, const QRect& geometry) {
    auto* box = new QCheckBox(title, parent);
    box->setStyleSheet("QCheckBox { color: #C0C0C0; background: transparent; }");
    box->setFocusPolicy(Qt::NoFocus);
    box->setGeometry(geometry);
    return box;
}

}  // namespace

CameraAdvancedPanel::CameraAdvancedPanel(QWidget* parent) : ui::View(parent) {
    resize(438, 96);
    hv_BTN = choice(this, "Camera Match", QRect(20, 12, 180, 22));
    cst_BTN = choice(this, "CST Only", QRect(230, 12, 180, 22));
    srcRange_SW = choice(this, "Source Legal Range", QRect(20, 54, 180, 22));
    tgtRange_SW = choice(this, "Target Legal Range", QRect(230, 54, 180, 22));
    // Qt emits clicked for a click but not for setCheckState, so the setters and the pairing code
    // below do not trigger these handlers.
    for (QCheckBox* button : {hv_BTN, cst_BTN})
        QObject::connect(button, &QCheckBox::clicked, this, [this, button] { cstChoiceChanged(button); });
    for (QCheckBox* button : {srcRange_SW, tgtRange_SW})
        QObject::connect(button, &QCheckBox::clicked, this, [this, button] { rangeChanged(button); });
}

// Resets to camera matching and full range on both sides without a report. The range flags are
// true while their switches are unchecked, because the switches stand for legal range.
void CameraAdvancedPanel::awakeFromNib() {
    usingCST_ = false;
    srcRange_ = true;
    tgtRange_ = true;
    srcRange_SW->setCheckState(Qt::Unchecked);
    tgtRange_SW->setCheckState(Qt::Unchecked);
    cst_BTN->setCheckState(Qt::Unchecked);
    hv_BTN->setCheckState(Qt::Checked);
}

// The check boxes redraw themselves when their state changes; the panel shows nothing else.
void CameraAdvancedPanel::setUsingCST(bool usingCST) {
    usingCST_ = usingCST;
    (usingCST ? hv_BTN : cst_BTN)->setCheckState(Qt::Unchecked);
    (usingCST ? cst_BTN : hv_BTN)->setCheckState(Qt::Checked);
}

void CameraAdvancedPanel::setSrcRange(bool fullRange) {
    srcRange_ = fullRange;
    srcRange_SW->setCheckState(fullRange ? Qt::Unchecked : Qt::Checked);
}

void CameraAdvancedPanel::setTgtRange(bool fullRange) {
    tgtRange_ = fullRange;
    tgtRange_SW->setCheckState(fullRange ? Qt::Unchecked : Qt::Checked);
}

void CameraAdvancedPanel::cstChoiceChanged(QObject* sender) {
    QCheckBox* clicked = sender == cst_BTN ? cst_BTN : hv_BTN;
    QCheckBox* other = sender == cst_BTN ? hv_BTN : cst_BTN;
    const Qt::CheckState state = clicked->checkState();
    // The pair follows plain on and off only; a partial state changes neither the flag nor the
    // other box.
    if (state == Qt::PartiallyChecked) return;
    const bool on = state == Qt::Checked;
    // Clicking the choice that is already on turns it off and the other one on, so one of the two
    // stays chosen.
    other->setCheckState(on ? Qt::Unchecked : Qt::Checked);
    // The flag is true when "CST Only" was switched on or "Camera Match" switched off. For "Camera
    // Match" switched off, both sides of the outer comparison are false, which gives true.
    usingCST_ = (sender == cst_BTN) == on;
    if (owner_ != nullptr) owner_->cstChanged(usingCST_);
}

void CameraAdvancedPanel::rangeChanged(QObject* sender) {
    if (sender == srcRange_SW) {
        // Checking "Source Legal Range" makes the flag false, and the owner receives the flag, not
        // the switch's state.
        srcRange_ = srcRange_SW->checkState() == Qt::Unchecked;
        if (owner_ != nullptr) owner_->srcRangeChanged(srcRange_);
    } else if (sender == tgtRange_SW) {
        tgtRange_ = tgtRange_SW->checkState() == Qt::Unchecked;
        if (owner_ != nullptr) owner_->tgtRangeChanged(tgtRange_);
    }
}
