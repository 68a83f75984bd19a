/*
 * Maps the slider's value to a knob position and to a stretch of track, and paints both. The bar
 * pass lays down the background, the track and the fill; the knob pass stacks two copies of one
 * pointed shape. The scheme and the default value, set from outside, feed the fill, so changing
 * either asks for a repaint.
 */
#include "window/gradient_slider_cell.h"

#include "platform/ui/ns_color.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

GradientSliderCell::GradientSliderCell(QWidget* parent) : ui::Slider(parent) {}

// The panels set the scheme and default each time they draw; only a change is redrawn, so a
// drawing never asks for another.
void GradientSliderCell::setScheme(int scheme) {
    if (scheme_ == scheme) return;
    scheme_ = scheme;
    update();
}

void GradientSliderCell::setDefaultValue(double value) {
    if (defaultValue_ == value) return;
    defaultValue_ = value;
    update();
}

void GradientSliderCell::awakeFromNib() {
    knobSize_ = QSizeF(13.0, 13.0);
    scheme_ = 3;
}

QColor GradientSliderCell::fillColour(int scheme, bool aboveDefault) {
    switch (scheme) {
        case 1: return NSColor::rgb(aboveDefault ? 0xBF6D0D : 0x0C41B9, 1.0f);
        case 2: return NSColor::rgb(aboveDefault ? 0xB40DA7 : 0x3E8B06, 1.0f);
        default: return NSColor::rgb(0x585AEF, 1.0f);
    }
}

QRectF GradientSliderCell::knobRectForValue(double value) const {
    const double range = maxValue() - minValue();
    // A range of zero would mean dividing by zero, so the knob then rests at the left end.
    // Otherwise the travel is the width less the knob and 3 points: at width 116 with a 13-point
    // knob it is 100, so x runs from 1 to 101.
    const double fraction = range != 0.0 ? (value - minValue()) / range : 0.0;
    const double x = fraction * (width() - knobSize_.width() - 3.0) + 1.0;
    return QRectF(QPointF(x, 2.0), knobSize_);
}

QRectF GradientSliderCell::knobRectFlipped(bool) const { return knobRectForValue(doubleValue()); }

void GradientSliderCell::drawBar(QPainter& painter) { drawBarInside(painter, rect(), true); }

void GradientSliderCell::drawBarInside(QPainter& painter, const QRectF&, bool) {
    // The whole control is the bar, whatever rectangle is given.
    const QRectF b = rect();
    // A disabled slider keeps whatever lies behind it; the track and the fill are still drawn.
    if (isEnabled()) painter.fillRect(b, NSColor::rgb(0x161616, 1.0f));
    const QRectF track(b.x() + 8.0, std::trunc(b.height() * 0.5 - 1.0), b.width() - 16.0, 2.0);
    painter.fillRect(track, NSColor::rgb(0x5F5F5F, 1.0f));

    const double range = maxValue() - minValue();
    if (range == 0.0) return;
    const double d = (defaultValue_ - minValue()) / range;
    const double v = (doubleValue() - minValue()) / range;
    // Ordering the two ends keeps the fill's width from going negative. For a range of -100 to
    // 100, default 0 and value -50, d is 0.5 and v is 0.25, so the fill covers 0.25 to 0.5 of the
    // track.
    const double lo = std::min(d, v);
    const double hi = std::max(d, v);
    const QRectF fill(track.x() + lo * track.width(), track.y(), (hi - lo) * track.width(), 2.0);
    painter.fillRect(fill, fillColour(scheme_, doubleValue() > defaultValue_));
}

void GradientSliderCell::drawKnob(QPainter& painter, const QRectF& knobRect) {
    knobSize_ = QSizeF(13.0, 13.0);
    drawSliderKnob(painter, knobRect.topLeft(), 13.0, QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f));
    // The grey shape is 2 points smaller and moved in by 1, which leaves the black one showing as
    // an outline.
    drawSliderKnob(painter, knobRect.topLeft() + QPointF(1.0, 1.0), 11.0, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f));
}

void GradientSliderCell::drawSliderKnob(QPainter& painter, const QPointF& at, double s, const QColor& colour) {
    // Rounded top corners, then a lower half that narrows to a one-point tip (y grows downwards).
    const double x = at.x();
    const double y = at.y();
    const double q = s / 4.0;
    QPainterPath path;
    path.moveTo(x, y + q + 2.0);
    path.cubicTo(x, y + 2.0, x, y + 2.0, x + q, y + 2.0);
    path.lineTo(x + s - q, y + 2.0);
    path.cubicTo(x + s, y + 2.0, x + s, y + 2.0, x + s, y + q + 2.0);
    path.lineTo(x + s, y + s / 2.0 + 1.0);
    path.lineTo(x + s / 2.0 + 0.5, y + s + 1.0);
    path.lineTo(x + s / 2.0 - 0.5, y + s + 1.0);
    path.lineTo(x, y + s / 2.0 + 1.0);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, colour);
    painter.restore();
}
