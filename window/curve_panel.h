#pragma once
#include "window/curve_view.h"
#include "window/panel_base.h"
#include "window/panel_owners.h"

class HoverButton;

// The master and red, green and blue curves: the curve view and a reset button. Each edit of the
// view goes to the owner as the whole point list of the edited curve.
class CurvePanel : public PanelBase, public ColorCurveListener {
public:
    explicit CurvePanel(QWidget* parent = nullptr);

    // Outlets (made with the panel, as the window's nib lays it out).
    CurveView* curveView = nullptr;
    HoverButton* resetButton = nullptr;

    CurvesOwner* owner() const { return owner_; }
    void setOwner(CurvesOwner* owner) { owner_ = owner; }

    void awakeFromNib() override;

    std::array<CurvePointList, CurveView::modeCount>& handles() { return curveView->handles(); }
    void setHandles(const std::array<CurvePointList, CurveView::modeCount>& handles);
    // A curve pushed from the host: replaces the view's list of that mode and redraws; no report.
    void setHandles(const CurvePointList& points, int mode);

    void ColorCurvesChanged(CurveView* sender) override;
    // The reset button: every curve back to neutral, all four written in mode order, no undo group.
    void resetCurves();

private:
    CurvesOwner* owner_ = nullptr;
};
