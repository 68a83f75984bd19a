/*
 * Links the curve view to an owner. The view calls back as soon as awakeFromNib has registered the
 * panel as its listener, and the panel then reads the edited list out of the view and passes it
 * on; lists from the host go the other way without a report.
 */
#include "window/hsl_curve_panel.h"

#include "window/hover_button.h"

HSLCurvePanel::HSLCurvePanel(QWidget* parent) : PanelBase(parent) {
    resize(438, 300);
    curveView = new HSLCurveView(this);
    ui::setFrame(curveView, QRectF(0.0, 0.0, 408.0, 300.0));
    resetButton = new HoverButton(this);
    ui::setFrame(resetButton, QRectF(414.0, 236.0, 16.0, 24.0));
    QObject::connect(resetButton, &QPushButton::clicked, this, [this] { resetCurves(); });
}

void HSLCurvePanel::awakeFromNib() {
    curveView->setListener(this);
    addTrackingForButton(resetButton, curveView->frame().height());
}

void HSLCurvePanel::setHandles(const std::array<CurvePointList, HSLCurveView::modeCount>& handles) {
    curveView->handles() = handles;
    curveView->setNeedsDisplay();
}

void HSLCurvePanel::setHandles(const CurvePointList& points, int mode) {
    if (mode < 0 || mode >= HSLCurveView::modeCount) return;
    curveView->handles()[mode] = points;
    curveView->setNeedsDisplay();
}

// The form without a mode is for edits on the curve being shown.
void HSLCurvePanel::HSLCurveChanged() { HSLCurveChanged(curveView->mode()); }

void HSLCurvePanel::HSLCurveChanged(int mode) {
    if (owner_ == nullptr || mode < 0 || mode >= HSLCurveView::modeCount) return;
    owner_->hslCurvePointsChanged(curveView->handles()[mode], mode);
}

void HSLCurvePanel::resetCurves() {
    // Emptied first, because the loop below reads the lists back from the view and sends them on
    // empty.
    curveView->resetHandles();
    if (owner_ == nullptr) return;
    for (int m = 0; m < HSLCurveView::modeCount; ++m) owner_->hslCurvePointsChanged(curveView->handles()[m], m);
}
