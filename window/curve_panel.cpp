/*
 * Builds the curve view and reset button and carries edits between the view and the owner. The
 * view reports here once awakeFromNib has set the listener; lists set from outside go straight
 * into the view and cause no report to the owner.
 */
#include "window/curve_panel.h"

#include "window/hover_button.h"

CurvePanel::CurvePanel(QWidget* parent) : PanelBase(parent) {
    resize(438, 310);
    curveView = new CurveView(this);
    ui::setFrame(curveView, QRectF(0.0, 20.0, 408.0, 250.0));
    resetButton = new HoverButton(this);
    ui::setFrame(resetButton, QRectF(414.0, 246.0, 16.0, 24.0));
    QObject::connect(resetButton, &QPushButton::clicked, this, [this] { resetCurves(); });
}

void CurvePanel::awakeFromNib() {
    curveView->setListener(this);
    addTrackingForButton(resetButton, curveView->frame().height());
}

void CurvePanel::setHandles(const std::array<CurvePointList, CurveView::modeCount>& handles) {
    curveView->handles() = handles;
    curveView->setNeedsDisplay();
}

void CurvePanel::setHandles(const CurvePointList& points, int mode) {
    // A mode outside 0 to 3 is ignored, as it would index past the four lists.
    if (mode < 0 || mode >= CurveView::modeCount) return;
    curveView->handles()[mode] = points;
    curveView->setNeedsDisplay();
}

void CurvePanel::ColorCurvesChanged(CurveView* sender) {
    if (owner_ == nullptr || sender == nullptr) return;
    owner_->curvePointsChanged(sender->handles()[sender->mode()], sender->mode());
}

void CurvePanel::resetCurves() {
    // resetHandles does not notify the listener, so the owner is told here, once per mode.
    curveView->resetHandles();
    if (owner_ == nullptr) return;
    for (int m = 0; m < CurveView::modeCount; ++m) owner_->curvePointsChanged(curveView->handles()[m], m);
}
