/*
 * Draws three level handles and turns mouse drags into new levels. A press picks the handle and
 * opens an undo group, each drag step updates the levels and tells the owner, and the release
 * closes the group. The picked handle in selectionLock_ ties the three together: while it is none,
 * drags change nothing and no group is closed. Positions and hits are worked out in
 * levels_geometry from the current width.
 */
#include "window/levels_slider_view.h"

#include "platform/ui/ns_color.h"
#include "state_record/value_holders/levels_data2.h"
#include "window/geometry/levels_geometry.h"
#include "window/window_controller_access.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr const char* kUndoGroup = "Levels";
}

LevelsSliderView::LevelsSliderView(QWidget* parent) : ui::View(parent) {}

void LevelsSliderView::awakeFromNib() {
    // Unlike resetLevels, this sets the starting values without telling the owner.
    LevelsData2::Reset(&levels_);
    selectionLock_ = -1;
}

void LevelsSliderView::resetLevels() {
    LevelsData2::Reset(&levels_);
    if (owner_ != nullptr) owner_->LevelsChanged(this);
    setNeedsDisplay();
}

int LevelsSliderView::HandleHitTest(const QPointF& p) const {
    return levels_geometry::hit_test(p.x(), levels_, width());
}

void LevelsSliderView::mouseDown(const ui::MouseEvent& event) {
    // The second press of a double click is skipped here and its release in mouseUp, so undo
    // groups stay paired.
    if (event.type != ui::leftMouseDown || event.clickCount == 2) return;
    mouseAnchor_ = event.locationInView;
    selectionLock_ = HandleHitTest(event.locationInView);
    if (selectionLock_ != levels_geometry::none) startWindowUndoGroup(kUndoGroup);
}

void LevelsSliderView::mouseDragged(const ui::MouseEvent& event) {
    if (selectionLock_ == levels_geometry::none) return;
    const double dx = event.locationInView.x() - mouseAnchor_.x();
    levels_ = levels_geometry::drag(levels_, selectionLock_, dx, width());
    // Moving the anchor makes dx the step since the last event: x at 100, 110, 125 gives 10 then
    // 15. With a fixed anchor the earlier movement would be added again.
    mouseAnchor_ = event.locationInView;
    if (owner_ != nullptr) owner_->LevelsChanged(this);
    setNeedsDisplay();
}

void LevelsSliderView::mouseUp(const ui::MouseEvent& event) {
    if (event.type != ui::leftMouseUp || event.clickCount == 2) return;
    if (selectionLock_ != levels_geometry::none) endWindowUndoGroup(kUndoGroup);
    selectionLock_ = levels_geometry::none;
    mouseAnchor_ = QPointF(0.0, 0.0);
}

void LevelsSliderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), NSColor::rgb(0x161616, 1.0f));
    // Later handles cover earlier ones, so black ends up on top where they overlap.
    DrawPointerAtPercent(painter, levels_.w);
    DrawPointerAtPercent(painter, levels_.m);
    DrawPointerAtPercent(painter, levels_.b);
}

void LevelsSliderView::DrawPointerAtPercent(QPainter& painter, double value) {
    const auto polygon = levels_geometry::pointer_polygon(value, width());
    QPainterPath path;
    path.moveTo(polygon[0].x, polygon[0].y);
    for (std::size_t i = 1; i < polygon.size(); ++i) path.lineTo(polygon[i].x, polygon[i].y);
    path.closeSubpath();
    painter.fillPath(path, NSColor::rgb(0x9D9C9D, 1.0f));
}
