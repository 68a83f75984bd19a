/*
 * Edits the selected channel's point list from pointer events and paints all four channels.
 * Pointer positions are turned into curve units first, and hit tests and moves work on those. A
 * press stores a locked index and an offset, drags use both and the release clears them, so the
 * handlers depend on that order. The undo group opened by a press stays open through the drag and
 * closes in mouseUp, while a double click opens and closes its own.
 */
#include "window/curve_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/ui/ns_color.h"
#include "platform/ui/y_up.h"
#include "window/curve_view_support.h"
#include "window/window_controller_access.h"

namespace {

constexpr const char* kUndoGroup = "RGB Curves";
constexpr int kCurveSteps = 512;

QColor strokeColour(int mode) {
    switch (mode) {
        case 1: return NSColor::rgb(0xFF0000, 1.0f);
        case 2: return NSColor::rgb(0x00FF00, 1.0f);
        case 3: return NSColor::rgb(0x0000FF, 1.0f);
        default: return QColor(Qt::white);
    }
}

QColor ringColour(int mode) {
    QColor colour = mode == 0 ? QColor::fromRgbF(1.0f, 1.0f, 1.0f) : strokeColour(mode);
    colour.setAlphaF(0.7f);
    return colour;
}

}  // namespace

CurveView::CurveView(QWidget* parent) : ui::View(parent) { setFocusPolicy(Qt::ClickFocus); }

// Leaves the four lists empty: no curve or handle is drawn until resetHandles or a caller fills
// them, since drawCurve skips lists with fewer than two points.
void CurveView::awakeFromNib() {
    handleHovering_ = -1;
    selectionLock_ = -1;
    selectionOffset_ = {-1.0, -1.0};
    curveHovering_ = false;
    channelButtonPress_ = false;
    buttonY = 10.0;
    buttonSize = 14.0;
    selectSize = 20.0;
    computeButtonX();
    for (CurvePointList& list : handles_) list.clear();
    updateTrackingAreas();
}

void CurveView::updateTrackingAreas() {
    if (graphArea_ != 0) removeTrackingArea(graphArea_);
    graphArea_ = addTrackingArea(canvasRect(), ui::trackingMouseEnteredAndExited | 0x02 | ui::trackingActiveAlways, {});
}

// For a 408 by 250 view with bounds at the origin, the band runs from y 35 to 245, and the canvas
// starts at (7, 42) and is 394 wide and 196 high.
QRectF CurveView::canvasRect() const {
    const QRectF b = bounds();
    return QRectF(b.x(), b.y() + b.height() - 215.0, b.width(), 210.0).adjusted(7.0, 7.0, -7.0, -7.0);
}

void CurveView::computeButtonX() {
    const QRectF canvas = canvasRect();
    const double s = buttonSize;
    const double c = canvas.x() + canvas.width() / 2.0 - s / 2.0;
    buttonX = {c - 3.0 * s, c - s, c + s, c + 3.0 * s};
}

void CurveView::resetHandles() {
    for (CurvePointList& list : handles_) list = curve_points::rgbNeutralCurve();
    setNeedsDisplay();
}

CGPoint CurveView::getMouseCoordsNormalized(const ui::MouseEvent& event) const {
    const QRectF canvas = canvasRect();
    const QPointF p = event.locationInView;
    return {(p.x() - canvas.x()) / canvas.width(), (p.y() - canvas.y()) / canvas.height()};
}

int CurveView::handleHitTest(CGPoint p) const { return curve_points::rgbHandleHitTest(handles_[mode_], p); }

CGPoint CurveView::curveHitTest(CGPoint p) const { return curve_points::rgbCurveHitTest(handles_[mode_], p); }

// Handles are tested before the curve, so a press on an existing point moves it instead of
// inserting another. On false nothing was grabbed, and mouseDown opens no undo group.
bool CurveView::HandleMouseDownAt(CGPoint p) {
    CurvePointList& list = handles_[mode_];
    const int h = handleHitTest(p);
    mouseIsDown_ = true;
    if (h >= 0) {
        selectionLock_ = h;
        // Keeps the grab distance so that the point does not jump to the pointer: a point at 0.50
        // pressed at 0.52 stores 0.02, and a drag to 0.62 asks for 0.60.
        selectionOffset_ = p - list[h];
        return true;
    }
    const CGPoint c = curveHitTest(p);
    if (!(c.x > -1.0 && c.y > -1.0)) return false;
    const int inserted = curve_points::rgbInsertCurvePoint(list, c);
    if (inserted < 0) return false;
    selectionLock_ = inserted;
    selectionOffset_ = {0.0, 0.0};
    return true;
}

bool CurveView::setHandlePos(CGPoint p, int index) {
    CurvePointList& list = handles_[mode_];
    // The index is checked because the list can be replaced through handles() while a drag still
    // holds its lock.
    if (index < 0 || index >= static_cast<int>(list.size())) return false;
    list[index] = curve_points::rgbHandlePosition(list, index, p - selectionOffset_);
    return true;
}

// The whole edit happens in this call, so its undo group opens and closes here; mouseUp skips a
// click count of 2 and does not end a group that is already closed.
void CurveView::HandleDoubleClick(CGPoint p) {
    if (curve_points::rgbDoubleClick(handles_[mode_], p) == curve_points::DoubleClickResult::nothing) return;
    startWindowUndoGroup(kUndoGroup);
    notifyListener();
    endWindowUndoGroup(kUndoGroup);
}

bool CurveView::checkButtonHit(QPointF pointer, QPointF origin, int mode) {
    const QPointF d = pointer - origin;
    if (std::sqrt(d.x() * d.x() + d.y() * d.y()) > buttonSize) return false;
    mode_ = mode;
    return true;
}

bool CurveView::CheckChannelButtons(const ui::MouseEvent& event) {
    const QPointF pointer = event.locationInView;
    // The selected channel is tried first, so a press on it counts as a button press without a
    // redraw.
    if (checkButtonHit(pointer, QPointF(buttonX[mode_], buttonY), mode_)) return true;
    for (int m = 0; m < modeCount; ++m) {
        if (m == mode_) continue;
        if (checkButtonHit(pointer, QPointF(buttonX[m], buttonY), m)) {
            setNeedsDisplay();
            return true;
        }
    }
    return false;
}

void CurveView::setMouseUp() {
    mouseIsDown_ = false;
    selectionLock_ = -1;
    selectionOffset_ = {0.0, 0.0};
    channelButtonPress_ = false;
}

void CurveView::notifyListener() {
    if (listener_ != nullptr) listener_->ColorCurvesChanged(this);
}

void CurveView::mouseDown(const ui::MouseEvent& event) {
    if (event.type != ui::leftMouseDown) return;  // the right button edits nothing
    if (event.clickCount == 2) {
        HandleDoubleClick(getMouseCoordsNormalized(event));
        setNeedsDisplay();
        return;
    }
    // Buttons are tried before the curve. The flag keeps mouseUp from ending an undo group that
    // this press did not open.
    if (CheckChannelButtons(event)) {
        channelButtonPress_ = true;
        return;
    }
    if (HandleMouseDownAt(getMouseCoordsNormalized(event))) {
        startWindowUndoGroup(kUndoGroup);
        notifyListener();  // an inserted point reaches the host at once
        setNeedsDisplay();
    }
}

void CurveView::mouseDragged(const ui::MouseEvent& event) {
    // mouseIsDown_ is also set by a press that hit nothing, so the lock decides whether there is a
    // point to move.
    if (!mouseIsDown_ || selectionLock_ < 0) return;
    if (setHandlePos(getMouseCoordsNormalized(event), selectionLock_)) {
        notifyListener();
        setNeedsDisplay();
    }
}

void CurveView::mouseUp(const ui::MouseEvent& event) {
    if (event.type != ui::leftMouseUp) return;
    // Matches the presses that opened a group: not a double click, not a channel button, and a
    // point locked. The last report comes before the group ends so that it belongs to it.
    if (event.clickCount != 2 && !channelButtonPress_ && selectionLock_ >= 0) {
        notifyListener();
        endWindowUndoGroup(kUndoGroup);
    }
    setMouseUp();
}

void CurveView::mouseMoved(const ui::MouseEvent& event) {
    const CGPoint p = getMouseCoordsNormalized(event);
    handleHovering_ = handleHitTest(p);
    // Over a handle curveHovering_ keeps its former value; paintEvent can accept that because
    // either flag gives the thicker line.
    showHoverCursor(
        *this, handleHovering_,
        [&] {
            const CGPoint c = curveHitTest(p);
            return c.x > -1.0 && c.y > -1.0;
        },
        curveHovering_);
    setNeedsDisplay();
}

void CurveView::mouseMoveEvent(QMouseEvent* event) {
    ui::MouseEvent moved;
    if (hoverEvent(*this, event, canvasRect(), moved))
        mouseMoved(moved);
    else if (event->buttons() != Qt::NoButton)
        ui::View::mouseMoveEvent(event);
}

void CurveView::drawCurve(QPainter& painter, int mode, double lineThickness) const {
    const CurvePointList& list = handles_[mode];
    if (list.size() < 2) return;
    const math::pchip_spline<double> curve = curve_points::rgbCurve(list);
    const QRectF canvas = canvasRect();
    const float first = static_cast<float>(list.front().x);
    const float last = static_cast<float>(list.back().x);
    const auto toView = [&](const math::vector2<double>& v) {
        return QPointF(canvas.x() + v.x * canvas.width(), canvas.y() + v.y * canvas.height());
    };
    QPainterPath path(toView(curve.evaluate(first)));
    for (int j = 0; j < kCurveSteps; ++j) {
        // Dividing by 511 makes t exactly 0 and 1 at the two ends, so the drawn line runs from the
        // first point's x to the last point's x.
        const float t = static_cast<float>(j) / static_cast<float>(kCurveSteps - 1);
        path.lineTo(toView(curve.evaluate((1.0f - t) * first + t * last)));
    }
    painter.save();
    painter.setClipRect(canvas);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(strokeColour(mode), lineThickness));
    painter.drawPath(path);
    painter.restore();
}

void CurveView::drawHandles(QPainter& painter) const {
    const QRectF canvas = canvasRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(NSColor::rgb(0xFFFFFF, 1.0f));
    for (const CGPoint& p : handles_[mode_]) {
        const QPointF centre(canvas.x() + p.x * canvas.width(), canvas.y() + p.y * canvas.height());
        painter.drawRoundedRect(QRectF(centre.x() - 6.0, centre.y() - 6.0, 12.0, 12.0), 3.0, 3.0);
    }
}

void CurveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ui::useYUpCoordinates(painter, height());
    const QRectF canvas = canvasRect();
    painter.fillRect(canvas, Qt::black);
    drawCanvasGrid(painter, canvas);

    computeButtonX();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ringColour(mode_));
    // The ring is centred on its button: 20 minus 14 leaves 3 points on each side. It is painted
    // first so that the button covers its middle.
    painter.drawEllipse(QRectF(buttonX[mode_] - 3.0, buttonY - 3.0, selectSize, selectSize));
    for (int m = 0; m < modeCount; ++m) {
        painter.setBrush(m == 0 ? QColor(Qt::white) : strokeColour(m));
        painter.drawEllipse(QRectF(buttonX[m], buttonY, buttonSize, buttonSize));
    }

    // The other channels come first so that the selected curve and its handles lie on top.
    for (int m = 0; m < modeCount; ++m)
        if (m != mode_) drawCurve(painter, m, 0.35);
    drawCurve(painter, mode_, handleHovering_ >= 0 || curveHovering_ ? 2.25 : 1.25);
    drawHandles(painter);
}
