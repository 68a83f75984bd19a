/*
 * Edits several curves over hue, one of them active at a time, by mouse and by picking colours.
 * Points are kept normalised, and displayY turns a stored y into its height on the canvas; hit
 * tests and drawing work in display heights. A press grabs or inserts a point, drags move it, and
 * the release closes the undo group that the press opened. A source colour pins points and a later
 * target colour moves them, both delivered by colour polls. Changes are written to handles_ before
 * the listener is told, since the listener reads the list back from there.
 */
#include "window/hsl_curve_view.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "platform/ui/modifier_flags.h"
#include "platform/ui/y_up.h"
#include "window/color_pick_poll.h"
#include "window/curve_view_support.h"
#include "window/geometry/hsl_colour.h"
#include "window/hsl_channel_images.h"
#include "window/raw_window_images.h"
#include "window/window_controller_access.h"

namespace {

constexpr const char* kUndoGroup = "HSLCurves";

QColor hueColour(double x) {
    // The hue scale is shifted by 0.1 against the canvas: x = 0.1 is hue 0, red, and x = 0.6 is
    // hue 0.5, cyan.
    const math::vector3<double> c = hsl_colour::hslToRgb(x - 0.1, 1.0, 0.5);
    return QColor::fromRgbF(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), 1.0f);
}

QPushButton* imageButton(QWidget* parent, const QRectF& frame) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet("QPushButton { border: none; background: transparent; color: #B0B0B0; }");
    ui::setFrame(button, frame);
    return button;
}

// Light and dark images alternate, so channel c has its light one at 2 * c and its dark one at 2 *
// c + 1; awakeFromNib and showChannelImages count on that order.
enum ChannelImage { hueLight, hueDark, satLight, satDark, lightLight, lightDark };

}  // namespace

HSLCurveView::HSLCurveView(QWidget* parent) : ui::View(parent) {
    setFocusPolicy(Qt::ClickFocus);
    ui::watchCapsLock();  // for the caps-lock bit of the modifier flags
    sourceColorTimer_ = new ColorPickPoll(
        pick_file::Kind::source,
        [this](const math::vector3<float>& colour) {
            srcColor_ = colour;
            srcColorPicked_ = true;
            solveSource();
        },
        this);
    targetColorTimer_ = new ColorPickPoll(
        pick_file::Kind::target,
        [this](const math::vector3<float>& colour) {
            tgtColor_ = colour;
            tgtColorPicked_ = true;
            solveTarget();
        },
        this);
    resize(408, 300);
    // The nib's buttons: the channel image and the three channel buttons at the top left, the two
    // pickers with their labels at the top right.
    channelImgview = imageButton(this, QRectF(7, 262, 32, 32));
    channelImgview->setAttribute(Qt::WA_TransparentForMouseEvents);  // an image, not a control
    channelButtonHue = imageButton(this, QRectF(56, 266, 26, 26));
    channelButtonSat = imageButton(this, QRectF(88, 266, 26, 26));
    channelButtonLight = imageButton(this, QRectF(120, 266, 26, 26));
    sourceCPlabel = imageButton(this, QRectF(160, 270, 56, 16));
    sourceCPlabel->setText("SOURCE");
    sourceCPimgview = imageButton(this, QRectF(218, 264, 18, 28));
    targetCPlabel = imageButton(this, QRectF(272, 270, 56, 16));
    targetCPlabel->setText("TARGET");
    targetCPimgview = imageButton(this, QRectF(330, 264, 18, 28));
    for (QPushButton* button : {channelButtonHue, channelButtonSat, channelButtonLight})
        QObject::connect(button, &QPushButton::clicked, this, [this, button] { channelButtonClick(button); });
    for (QPushButton* button : {sourceCPlabel, sourceCPimgview, targetCPlabel, targetCPimgview})
        QObject::connect(button, &QPushButton::clicked, this, [this, button] { colorPickerClick(button); });
}

HSLCurveView::~HSLCurveView() = default;

void HSLCurveView::awakeFromNib() {
    shiftIsDown_ = false;
    curveHovering_ = false;
    srcColorPicked_ = false;
    tgtColorPicked_ = false;
    mouseDirection_ = 0;
    handleHovering_ = -1;
    selectionLock_ = -1;
    selectionOffset_ = {0.0, 0.0};
    // The raw window images of the global record; drawn ones where the process has none.
    const auto image = [](int raw, const auto& drawn) {
        QImage made = rawWindowImage(raw);
        return made.isNull() ? drawn() : made;
    };
    for (int channel = 0; channel < modeCount; ++channel) {
        // Adding the channel to rawLightHue and rawDarkHue needs the raw image numbers to run hue,
        // saturation, lightness without gaps.
        channelImages_[2 * channel] =
            image(rawLightHue + channel, [channel] { return hslChannelImage(channel, true); });
        channelImages_[2 * channel + 1] =
            image(rawDarkHue + channel, [channel] { return hslChannelImage(channel, false); });
    }
    colorPickerImg_ = image(rawColorPicker, [] { return hslColorPickerImage(); });
    channelImgview->setIcon(QPixmap::fromImage(channelImages_[hueLight]));
    channelImgview->setIconSize(channelImgview->size());
    showChannelImages();
    for (QPushButton* picker : {sourceCPimgview, targetCPimgview}) {
        picker->setIcon(QPixmap::fromImage(colorPickerImg_));
        picker->setIconSize(picker->size());
        auto* opacity = new QGraphicsOpacityEffect(picker);
        opacity->setOpacity(0.7);
        picker->setGraphicsEffect(opacity);
    }
    for (CurvePointList& list : handles_) list.clear();
    updateTrackingAreas();
}

void HSLCurveView::showChannelImages() {
    const QPushButton* buttons[] = {channelButtonHue, channelButtonSat, channelButtonLight};
    for (int channel = 0; channel < modeCount; ++channel) {
        auto* button = const_cast<QPushButton*>(buttons[channel]);
        button->setIcon(QPixmap::fromImage(channelImages_[2 * channel + (channel == mode_ ? 0 : 1)]));
        button->setIconSize(button->size());
    }
}

void HSLCurveView::updateTrackingAreas() {
    // The old area goes first, or each call would leave one more tracking area behind; 0 means
    // none is registered.
    if (graphArea_ != 0) removeTrackingArea(graphArea_);
    graphArea_ = addTrackingArea(canvasRect(), ui::trackingMouseEnteredAndExited | 0x02 | ui::trackingActiveAlways, {});
}

QRectF HSLCurveView::canvasRect() const {
    const QRectF b = bounds();
    // Only the lowest 260 points hold the graph; the buttons sit above. For a view 408 wide the
    // canvas runs from 7 to 401 across and from 20 to 240 up, so it is 394 by 220.
    return QRectF(b.x(), b.y(), b.width(), 260.0).adjusted(7.0, 20.0, -7.0, -20.0);
}

void HSLCurveView::resetHandles() {
    // Both picks are forgotten too, so a new target pick needs a new source pick. Nothing is
    // reported here; HSLCurvePanel::resetCurves does that.
    srcColorPicked_ = false;
    tgtColorPicked_ = false;
    targetLumaCntrPt_ = {0.0, 0.0};
    for (CurvePointList& list : handles_) list.clear();
    setNeedsDisplay();
}

CGPoint HSLCurveView::getMouseCoordsNormalized(const ui::MouseEvent& event) const {
    const QRectF canvas = canvasRect();
    const QPointF p = event.locationInView;
    double x = (p.x() - canvas.x()) / canvas.width();
    // x is kept strictly between 0 and 1, while y may reach either end. On the 394 by 220 canvas,
    // a pointer at (204, 130) gives (0.5, 0.5).
    if (x <= 0.0) x = 0.001;
    if (x >= 1.0) x = 0.999;
    return {x, std::clamp((p.y() - canvas.y()) / canvas.height(), 0.0, 1.0)};
}

int HSLCurveView::handleHitTest(double x, double displayY) const {
    return curve_points::hslHandleHitTest(handles_[mode_], x, displayY);
}

CGPoint HSLCurveView::curveHitTest(double x, double displayY) const {
    return curve_points::hslCurveHitTest(handles_[mode_], x, displayY);
}

bool HSLCurveView::handleMouseDownAt(CGPoint p) {
    CurvePointList& list = handles_[mode_];
    // A handle wins over the curve beneath it, so a press on an existing point does not insert
    // another.
    const int h = handleHitTest(p.x, p.y);
    mouseIsDown_ = true;
    if (h >= 0) {
        selectionLock_ = h;
        // Records where inside the handle the press fell. With the handle at x 0.40 and the press
        // at 0.41 the offset is 0.01, so a drag to 0.51 asks for 0.50 and the point does not jump.
        selectionOffset_ = {p.x - list[h].x, p.y - curve_points::displayY(list[h].y)};
        return true;
    }
    const CGPoint c = curveHitTest(p.x, p.y);
    if (!(c.x > -1.0 && c.y > -1.0)) return false;
    const int inserted = curve_points::hslInsertCurvePoint(list, c);
    if (inserted < 0) return false;
    selectionLock_ = inserted;
    selectionOffset_ = {0.0, 0.0};
    return true;
}

void HSLCurveView::setHandlePos(CGPoint p, int index) {
    CurvePointList& list = handles_[mode_];
    // The index is checked again because the list can be replaced through handles() during a drag.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    list[index] = curve_points::hslHandlePosition(list, index, p - selectionOffset_);
    notifyListener();
    setNeedsDisplay();
}

void HSLCurveView::handleDoubleClick(CGPoint p) {
    if (curve_points::hslDoubleClick(handles_[mode_], p) == curve_points::DoubleClickResult::nothing) return;
    // The group encloses the report, so what the listener does with it falls inside one undo step.
    // A double click that changed nothing has returned before a group is opened.
    startWindowUndoGroup(kUndoGroup);
    notifyListener();
    endWindowUndoGroup(kUndoGroup);
}

math::vector3<float> HSLCurveView::getColorForCoord(double x, double t) const {
    return hsl_colour::colorForCoord(mode_, x, t);
}

void HSLCurveView::setMouseUp() {
    mouseIsDown_ = false;
    selectionLock_ = -1;
    selectionOffset_ = {0.0, 0.0};
    mouseDirection_ = 0;
}

void HSLCurveView::notifyListener() {
    if (listener_ != nullptr) listener_->HSLCurveChanged();
}

void HSLCurveView::channelButtonClick(QObject* sender) {
    if (sender == channelButtonHue)
        mode_ = 0;
    else if (sender == channelButtonSat)
        mode_ = 1;
    else if (sender == channelButtonLight)
        mode_ = 2;
    else
        return;
    showChannelImages();
    setNeedsDisplay();
}

// ---- mouse and keys ----

void HSLCurveView::mouseDown(const ui::MouseEvent& event) {
    if (event.type != ui::leftMouseDown) return;  // the right button edits nothing
    // Any group opened by the first click was closed at its release. The second press closes its
    // group within handleDoubleClick and locks no point, which is why mouseUp skips a click count
    // of 2.
    if (event.clickCount == 2) {
        handleDoubleClick(getMouseCoordsNormalized(event));
        setNeedsDisplay();
        return;
    }
    mouseDirection_ = 0;
    if (handleMouseDownAt(getMouseCoordsNormalized(event))) {
        startWindowUndoGroup(kUndoGroup);
        notifyListener();
        setNeedsDisplay();
    }
}

void HSLCurveView::mouseDragged(const ui::MouseEvent& event) {
    if (!mouseIsDown_ || selectionLock_ < 0) return;
    const CGPoint pointer = getMouseCoordsNormalized(event);
    if (!shiftIsDown_) {
        // setHandlePos takes off the grab offset itself; the shift path below has to do so in its
        // own call.
        setHandlePos(pointer, selectionLock_);
        return;
    }
    CurvePointList& list = handles_[mode_];
    if (selectionLock_ >= static_cast<int>(list.size())) return;
    // The helper gets the handle's present position, the wanted one and mouseDirection_, which is
    // 0 at the start of the drag, with no axis settled.
    const CGPoint target =
        curve_points::hslAxisLockedTarget(list[selectionLock_], pointer - selectionOffset_, mouseDirection_);
    list[selectionLock_] = curve_points::hslHandlePosition(list, selectionLock_, target);
    notifyListener();
    setNeedsDisplay();
}

void HSLCurveView::mouseUp(const ui::MouseEvent& event) {
    if (event.type != ui::leftMouseUp) return;
    // For a single click, selectionLock_ is set just when the press opened a group, so start and
    // end stay paired. This test must come before setMouseUp, which clears the lock.
    if (event.clickCount != 2 && selectionLock_ >= 0) {
        notifyListener();
        endWindowUndoGroup(kUndoGroup);
    }
    setMouseUp();
}

void HSLCurveView::mouseMoved(const ui::MouseEvent& event) {
    const CGPoint p = getMouseCoordsNormalized(event);
    handleHovering_ = handleHitTest(p.x, p.y);
    showHoverCursor(
        *this, handleHovering_,
        [&] {
            const CGPoint c = curveHitTest(p.x, p.y);
            return c.x > -1.0 && c.y > -1.0;
        },
        curveHovering_);
    setNeedsDisplay();
}

void HSLCurveView::mouseMoveEvent(QMouseEvent* event) {
    ui::MouseEvent moved;
    // A move that hoverEvent accepts goes to mouseMoved. Any other goes to the base class if a
    // button is held and is dropped if not.
    if (hoverEvent(*this, event, canvasRect(), moved))
        mouseMoved(moved);
    else if (event->buttons() != Qt::NoButton)
        ui::View::mouseMoveEvent(event);
}

void HSLCurveView::flagsChanged(unsigned long modifierFlags) {
    if (modifierFlags & shiftKeyMask) {
        shiftIsDown_ = true;
        // Clearing the direction lets the axis be chosen afresh from here.
        mouseDirection_ = 0;
    } else if (shiftIsDown_ && (modifierFlags & deviceIndependentFlagsMask) == 0) {
        // Releasing shift is not enough while another modifier is on: with shift and control held,
        // letting go of shift leaves a nonzero mask, and the lock lasts until control is up too.
        shiftIsDown_ = false;
        mouseDirection_ = 0;
    }
}

namespace {

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_CapsLock;
}

}  // namespace

void HSLCurveView::keyPressEvent(QKeyEvent* event) {
    if (!isModifierKey(event->key())) {
        ui::View::keyPressEvent(event);
        return;
    }
    flagsChanged(ui::modifierFlags(*event));
}

void HSLCurveView::keyReleaseEvent(QKeyEvent* event) {
    if (!isModifierKey(event->key())) {
        ui::View::keyReleaseEvent(event);
        return;
    }
    flagsChanged(ui::modifierFlags(*event));
}

// ---- colour pickers ----

void HSLCurveView::colorPickerClick(QObject* sender) {
    if (sender == sourceCPlabel || sender == sourceCPimgview)
        sourcePickerClick();
    else if (sender == targetCPlabel || sender == targetCPimgview)
        targetPickerClick();
}

void HSLCurveView::sourcePickerClick() {
    srcColorPicked_ = false;
    tgtColorPicked_ = false;
    // A target pick still waiting belongs to the source colour being replaced: it ends here, so a
    // late target colour cannot move the points against a source that is no longer picked.
    targetColorTimer_->stop();
    // Both files go before the poll starts, so a colour left from an earlier pick is not taken for
    // the new one.
    pick_file::removePickFile(pick_file::Kind::source);
    pick_file::removePickFile(pick_file::Kind::target);
    sourceColorTimer_->start();
    setNeedsDisplay();
}

void HSLCurveView::targetPickerClick() {
    if (!srcColorPicked_) return;  // a target pick needs a source pick
    // A target file left from an earlier pick (stale, or never read) would end this poll at its
    // first tick; this pick's answer is the only one wanted.
    pick_file::removePickFile(pick_file::Kind::target);
    targetColorTimer_->start();
}

bool HSLCurveView::sourcePolling() const { return sourceColorTimer_->running(); }
bool HSLCurveView::targetPolling() const { return targetColorTimer_->running(); }

bool HSLCurveView::getSourceColor(double now) {
    // A failed read leaves the picked flag as it was; a successful one sets it, but the solving is
    // left to the poll's callback.
    if (!sourceColorTimer_->read(now, srcColor_)) return false;
    srcColorPicked_ = true;
    return true;
}

bool HSLCurveView::getTargetColor(double now) {
    if (!targetColorTimer_->read(now, tgtColor_)) return false;
    tgtColorPicked_ = true;
    return true;
}

void HSLCurveView::sourceColorPicked() { sourceColorTimer_->tick(); }
void HSLCurveView::targetColorPicked() { targetColorTimer_->tick(); }

void HSLCurveView::solveSource() {
    // The pin works on handles_ and tells which lists it changed; only those are announced. Its
    // control point is kept because solveTarget needs the x of the pinned colour.
    const hsl_colour::SourcePin pin = hsl_colour::pinSourceColour(srcColor_, handles_);
    srcColorCtrlPoint_ = pin.controlPoint;
    for (int m = 0; m < modeCount; ++m)
        if (pin.changed[m] && listener_ != nullptr) listener_->HSLCurveChanged(m);
    setNeedsDisplay();
}

void HSLCurveView::solveTarget() {
    const hsl_colour::TargetSolve solve = hsl_colour::solveTarget(srcColor_, tgtColor_);
    // This uses the x left by solveSource, so the source must be solved first. targetLumaCntrPt_
    // is handed along and places the cross drawn in lightness mode.
    const std::array<bool, 3> changed =
        hsl_colour::applyTarget(solve, srcColorCtrlPoint_.x, handles_, targetLumaCntrPt_);
    for (int m = 0; m < modeCount; ++m)
        if (changed[m] && listener_ != nullptr) listener_->HSLCurveChanged(m);
    setNeedsDisplay();
}

// ---- drawing ----

void HSLCurveView::drawCurve(QPainter& painter, int mode, double lineThickness) const {
    const math::pchip_spline<float> curve = curve_points::hslCurve(handles_[mode]);
    const QRectF canvas = canvasRect();
    painter.save();
    // The clip holds for the curve alone: restore drops it, or the colour swatches, which lie
    // above the canvas, would be cut away.
    painter.setClipRect(canvas);
    const int W = static_cast<int>(canvas.width());
    const auto toView = [&](const math::vector2<float>& v) {
        return QPointF(canvas.x() + v.x * canvas.width(), canvas.y() + curve_points::displayY(v.y) * canvas.height());
    };
    // The curve is drawn as short lines, each in the hue of its right end. On a 394-point canvas i
    // runs from 1 to 392, so the last sample is at 392 / 394, about 0.995.
    for (int i = 1; W > 2 && i <= W - 2; ++i) {
        const math::vector2<float> a = curve.evaluate(static_cast<float>(i - 1) / static_cast<float>(W));
        const math::vector2<float> b = curve.evaluate(static_cast<float>(i) / static_cast<float>(W));
        painter.setPen(QPen(hueColour(b.x), lineThickness));
        painter.drawLine(toView(a), toView(b));
    }
    painter.restore();
}

void HSLCurveView::drawHandles(QPainter& painter) const {
    const QRectF canvas = canvasRect();
    const CurvePointList& list = handles_[mode_];
    const bool dragging = mouseIsDown_ && selectionLock_ >= 0 && selectionLock_ < static_cast<int>(list.size());
    if (dragging) {
        const CGPoint point = list[selectionLock_];
        const double x = canvas.x() + point.x * canvas.width();
        // A column of 100 short strokes at the dragged point's x shows the colour that each height
        // stands for; t goes from 0 to 1 in steps of 1 / 99.
        for (int j = 0; j < 100; ++j) {
            const double t = j / 99.0;
            const math::vector3<float> c = getColorForCoord(point.x, t);
            painter.setPen(QPen(QColor::fromRgbF(c.x, c.y, c.z, 1.0f), 2.0));
            painter.drawLine(QPointF(x, canvas.y() + t * canvas.height()),
                             QPointF(x, canvas.y() + (t + 0.01) * canvas.height()));
        }
        if (shiftIsDown_ && mouseDirection_ != 0) {
            painter.setPen(QPen(QColor::fromRgbF(1.0f, 0.0f, 0.0f, 1.0f), 2.0));
            const double left = canvas.left();
            const double right = canvas.right();
            const double bottom = canvas.top();  // y grows upwards: the canvas's lowest y
            const double top = canvas.bottom();
            if (mouseDirection_ == 1) {
                for (double dx : {-0.05, 0.05}) {
                    const double lx = std::clamp(canvas.x() + (point.x + dx) * canvas.width(), left, right);
                    painter.drawLine(QPointF(lx, bottom), QPointF(lx, top));
                }
            } else {
                for (double dy : {-0.05, 0.05}) {
                    const double ly =
                        std::clamp(canvas.y() + (curve_points::displayY(point.y) + dy) * canvas.height(), bottom, top);
                    painter.drawLine(QPointF(left, ly), QPointF(right, ly));
                }
            }
        }
    }
    // The cross belongs to the lightness curve, mode 2. resetHandles sets its x to 0, which counts
    // as no target.
    if (tgtColorPicked_ && targetLumaCntrPt_.x > 0.0 && mode_ == 2) {
        const QPointF c(canvas.x() + targetLumaCntrPt_.x * canvas.width(),
                        canvas.y() + curve_points::displayY(targetLumaCntrPt_.y) * canvas.height());
        painter.setPen(QPen(QColor::fromRgbF(0.8f, 0.8f, 0.9f, 0.8f), 1.25));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, 7.0, 7.0);
        painter.drawLine(QPointF(c.x() - 14.0, c.y()), QPointF(c.x() + 14.0, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - 14.0), QPointF(c.x(), c.y() + 14.0));
    }
    painter.setPen(Qt::NoPen);
    for (const CGPoint& p : list) {
        const QPointF centre(canvas.x() + p.x * canvas.width(),
                             canvas.y() + curve_points::displayY(p.y) * canvas.height());
        painter.setBrush(hueColour(p.x));
        painter.drawRoundedRect(QRectF(centre.x() - 4.0, centre.y() - 4.0, 8.0, 8.0), 1.0, 1.0);
    }
}

void HSLCurveView::drawColorPickerSwatches(QPainter& painter) const {
    painter.setPen(Qt::NoPen);
    const auto swatch = [&](const QPushButton* button, const math::vector3<float>& colour) {
        const QRectF f = ui::frame(button);
        painter.setBrush(QColor::fromRgbF(colour.x, colour.y, colour.z, 1.0f));
        // The centre lies 1.65 button widths from the button's left edge: for the source button at
        // x 218, 18 wide, that is 247.7, so the disc starts at 235.2, right beside the button's
        // end at 236.
        painter.drawEllipse(QPointF(f.x() + 1.65 * f.width(), f.y() + 0.5 * f.height()), 12.5, 12.5);
    };
    if (srcColorPicked_) swatch(sourceCPimgview, srcColor_);
    if (tgtColorPicked_) swatch(targetCPimgview, tgtColor_);
}

void HSLCurveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Everything after this uses y growing upwards, as canvasRect does.
    ui::useYUpCoordinates(painter, height());
    const QRectF canvas = canvasRect();
    painter.fillRect(canvas, Qt::black);
    drawCanvasGrid(painter, canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inactive curves go first and thin, so the active one and its handles lie on top.
    for (int m = 0; m < modeCount; ++m)
        if (m != mode_) drawCurve(painter, m, 0.35);
    drawCurve(painter, mode_, handleHovering_ >= 0 || curveHovering_ ? 2.25 : 1.25);
    drawHandles(painter);
    drawColorPickerSwatches(painter);
}
