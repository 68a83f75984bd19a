#pragma once
#include "platform/ui/view.h"

#include <functional>

class QPainter;

namespace ui {

// A horizontal slider over a double range. It sends its action at the press (the begin of a drag;
// a press on the groove first moves the knob under the pointer), at every move that changes the
// value while the button is held, and at the release (the end), with currentEventType() telling
// which: leftMouseDown, leftMouseDragged, leftMouseUp. Setting the value from code sends nothing;
// the right button does nothing.
// Subclasses draw the bar and the knob and may place the knob differently.
class Slider : public View {
public:
    using Action = std::function<void(QWidget* sender)>;

    explicit Slider(QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }
    void setMinValue(double value);
    void setMaxValue(double value);
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);  // clamped to the range

    void setAction(Action action) { action_ = std::move(action); }

    // Whether the user holds the slider: from the press of the left button to its release.
    bool isTracking() const { return tracking_; }

    // The knob's rectangle (flipped coordinates) when the slider shows the given value.
    virtual QRectF knobRectForValue(double value) const;
    virtual double knobThickness() const { return 13.0; }

    // The value whose knob starts at x; the inverse of knobRectForValue, clamped to the range.
    double valueForKnobX(double x) const;

    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;

protected:
    virtual void drawBar(QPainter& painter);
    virtual void drawKnob(QPainter& painter, const QRectF& knobRect);
    void paintEvent(QPaintEvent* event) override;

private:
    void sendAction();

    double minValue_ = 0.0;
    double maxValue_ = 1.0;
    double value_ = 0.0;
    double grabOffset_ = 0.0;  // pointer x minus knob x during a drag
    bool tracking_ = false;
    Action action_;
};

}  // namespace ui
