#pragma once
#include "platform/ui/view.h"
#include "window/panel_owners.h"

class BlackPopupButtonCell;

// The project colour space: a popup of "Rec.709", "Rec.2020", "Rec.2100 HLG" and "Rec.2100 PQ",
// whose items stand for the values 0, 3, 1 and 2.
class HDRPanel : public ui::View {
public:
    explicit HDRPanel(QWidget* parent = nullptr);

    BlackPopupButtonCell* projectColorSpaceSelection = nullptr;

    HDRPanelOwner* owner() const { return owner_; }
    void setOwner(HDRPanelOwner* owner) { owner_ = owner; }

    int projectColorSpaceIdx() const { return projectColorSpaceIdx_; }
    // From the host: selects the value's item, reports nothing.
    void setProjectColorSpaceIdx(int value);
    // Action of the popup.
    void projectColorSpaceIndexChanged();

    void awakeFromNib() override;

private:
    HDRPanelOwner* owner_ = nullptr;
    int projectColorSpaceIdx_ = 0;
};
