#pragma once
#include "platform/ui/slider.h"

#include <QColor>
#include <QSizeF>

// A horizontal slider drawn as a dark bar with a thin grey track, a coloured fill between the
// default value and the current value, and a small pointed knob. The scheme tells the quantity:
// 1 temperature, 2 tint, any other a single colour (0 exposure, 3 saturation).
class GradientSliderCell : public ui::Slider {
public:
    explicit GradientSliderCell(QWidget* parent = nullptr);

    int scheme() const { return scheme_; }
    void setScheme(int scheme);
    double defaultValue() const { return defaultValue_; }
    void setDefaultValue(double value);
    QSizeF knobSize() const { return knobSize_; }

    void awakeFromNib() override;

    // The fill colour of a scheme for a value above the default, or at or below it.
    static QColor fillColour(int scheme, bool aboveDefault);

    QRectF knobRectFlipped(bool flipped) const;
    QRectF knobRectForValue(double value) const override;
    double knobThickness() const override { return knobSize_.width(); }
    void drawBarInside(QPainter& painter, const QRectF& rect, bool flipped);
    void drawKnob(QPainter& painter, const QRectF& knobRect) override;
    static void drawSliderKnob(QPainter& painter, const QPointF& at, double size, const QColor& colour);

protected:
    void drawBar(QPainter& painter) override;

private:
    QSizeF knobSize_{13.0, 13.0};
    int scheme_ = 3;
    double defaultValue_ = 0.0;
};
