/*
 * The mouse handlers turn the pointer's x into a value through valueForKnobX, store it with
 * setDoubleValue and report it with sendAction. Hit testing, dragging and painting all go through
 * the virtual knobRectForValue, so a subclass that places the knob differently changes them
 * together. The offset taken at the press holds for the whole drag.
 */
#include "platform/ui/slider.h"

#include <QPainter>
#include <algorithm>

namespace ui {

Slider::Slider(QWidget* parent) : View(parent) {}

// Each setter redraws only when what the slider shows changes.
void Slider::setMinValue(double value) {
    if (minValue_ == value) return;
    minValue_ = value;
    // The value is only raised here, not checked against the maximum, which may still be the lower
    // one until it is set.
    value_ = std::max(value_, minValue_);
    update();
}

void Slider::setMaxValue(double value) {
    if (maxValue_ == value) return;
    maxValue_ = value;
    value_ = std::min(value_, maxValue_);
    update();
}

void Slider::setDoubleValue(double value) {
    // std::clamp needs its bounds in order; with a maximum below the minimum, both become the
    // minimum.
    const double clamped = std::clamp(value, minValue_, std::max(minValue_, maxValue_));
    if (value_ == clamped) return;
    value_ = clamped;
    update();
}

QRectF Slider::knobRectForValue(double value) const {
    const double range = maxValue_ - minValue_;
    const double fraction = range > 0.0 ? (value - minValue_) / range : 0.0;
    // The knob travels the width less its own thickness and so stays in view: at width 113 and
    // thickness 13, the middle value puts it at x 50.
    return QRectF(fraction * (width() - knobThickness()), 0.0, knobThickness(), height());
}

double Slider::valueForKnobX(double x) const {
    const double x0 = knobRectForValue(minValue_).x();
    const double x1 = knobRectForValue(maxValue_).x();
    // An empty range or a view no wider than the knob leaves no travel, and the division below
    // would be by zero.
    if (x1 <= x0) return minValue_;
    const double fraction = std::clamp((x - x0) / (x1 - x0), 0.0, 1.0);
    return minValue_ + fraction * (maxValue_ - minValue_);
}

void Slider::sendAction() {
    if (action_) action_(this);
}

// Only the left button works a slider; a right-button press and its release pass on untouched.
void Slider::mouseDown(const MouseEvent& event) {
    if (event.type != leftMouseDown) {
        View::mouseDown(event);
        return;
    }
    tracking_ = true;
    const QRectF knob = knobRectForValue(value_);
    if (knob.contains(event.locationInView)) {
        grabOffset_ = event.locationInView.x() - knob.x();
    } else {
        // A press on the groove jumps the knob's middle to the pointer; the drag goes on from there.
        grabOffset_ = knob.width() / 2.0;
        setDoubleValue(valueForKnobX(event.locationInView.x() - grabOffset_));
    }
    sendAction();
}

void Slider::mouseDragged(const MouseEvent& event) {
    const double before = value_;
    setDoubleValue(valueForKnobX(event.locationInView.x() - grabOffset_));
    // Comparing after the clamp keeps moves beyond either end silent.
    if (value_ != before) sendAction();
}

void Slider::mouseUp(const MouseEvent& event) {
    if (event.type != leftMouseUp) {
        View::mouseUp(event);
        return;
    }
    // Cleared before the action is sent, so a receiver asking isTracking() at the release gets
    // false.
    tracking_ = false;
    sendAction();
}

void Slider::drawBar(QPainter& painter) {
    painter.fillRect(QRectF(0.0, height() / 2.0 - 1.0, width(), 2.0), QColor(95, 95, 95));
}

void Slider::drawKnob(QPainter& painter, const QRectF& knobRect) { painter.fillRect(knobRect, QColor(128, 128, 128)); }

void Slider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBar(painter);
    drawKnob(painter, knobRectForValue(value_));
}

}  // namespace ui
