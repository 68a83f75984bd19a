#pragma once
#include "window/hsl_curve_view.h"
#include "window/panel_base.h"
#include "window/panel_owners.h"

class HoverButton;

// The hue, saturation and lightness curves over hue: the HSL curve view with its pickers and a
// reset button. Each edit goes to the owner as the whole point list of the edited curve.
class HSLCurvePanel : public PanelBase, public HSLCurveListener {
public:
    explicit HSLCurvePanel(QWidget* parent = nullptr);

    // Outlets (made with the panel, as the window's nib lays it out).
    HSLCurveView* curveView = nullptr;
    HoverButton* resetButton = nullptr;

    HSLCurvesOwner* owner() const { return owner_; }
    void setOwner(HSLCurvesOwner* owner) { owner_ = owner; }

    void awakeFromNib() override;

    std::array<CurvePointList, HSLCurveView::modeCount>& handles() { return curveView->handles(); }
    void setHandles(const std::array<CurvePointList, HSLCurveView::modeCount>& handles);
    // A curve pushed from the host: replaces the view's list of that mode and redraws; no report.
    void setHandles(const CurvePointList& points, int mode);

    void HSLCurveChanged() override;
    void HSLCurveChanged(int mode) override;
    // The reset button: pickers forgotten, the three curves emptied and written, no undo group.
    void resetCurves();

private:
    HSLCurvesOwner* owner_ = nullptr;
};
