#pragma once
#include "platform/ui/view.h"
#include "window/panel_owners.h"

class QCheckBox;

// The choice between camera matching and a colour-space conversion only ("CST Only"), and the
// source and target range switches. A range flag is true for full-range code values; each switch
// shows the inverse of its flag.
class CameraAdvancedPanel : public ui::View {
public:
    explicit CameraAdvancedPanel(QWidget* parent = nullptr);

    // Outlets: the two choices act as a pair; the switches are on for legal range.
    QCheckBox* cst_BTN = nullptr;
    QCheckBox* hv_BTN = nullptr;
    QCheckBox* srcRange_SW = nullptr;
    QCheckBox* tgtRange_SW = nullptr;

    CameraAdvancedOwner* owner() const { return owner_; }
    void setOwner(CameraAdvancedOwner* owner) { owner_ = owner; }

    void awakeFromNib() override;

    bool usingCST() const { return usingCST_; }
    bool srcRange() const { return srcRange_; }
    bool tgtRange() const { return tgtRange_; }
    // Values from the host: shown, not reported.
    void setUsingCST(bool usingCST);
    void setSrcRange(bool fullRange);
    void setTgtRange(bool fullRange);

    // The choices' action (either button) and the switches' action.
    void cstChoiceChanged(QObject* sender);
    void rangeChanged(QObject* sender);

private:
    CameraAdvancedOwner* owner_ = nullptr;
    bool usingCST_ = false;
    bool srcRange_ = true;
    bool tgtRange_ = true;
};
