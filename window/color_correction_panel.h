#pragma once
#include "state_record/grading_values.h"
#include "window/color_balls_box.h"
#include "window/panel_base.h"
#include "window/panel_owners.h"

class GradientSliderCell;
class HoverButton;
class QLineEdit;

// The colour correction panel: the three colour wheels with lift, gamma and gain, and the
// saturation pair with its reset. It reports the box's edits and the saturation to its owner and
// takes the host's values through its setters, which report nothing.
class ColorCorrectionPanel : public PanelBase, public ColorBallOwner {
public:
    explicit ColorCorrectionPanel(QWidget* parent = nullptr);
    ~ColorCorrectionPanel() override;

    // Outlets (made with the panel, as the window's nib lays it out).
    GradientSliderCell* saturationSlider = nullptr;
    QLineEdit* saturationText = nullptr;
    ColorBallsBox* colorBalls = nullptr;
    HoverButton* resetSaturationButton = nullptr;
    HoverButton* resetWheelsButton = nullptr;

    ColorCorrectionOwner* owner() const { return owner_; }
    void setOwner(ColorCorrectionOwner* owner) { owner_ = owner; }

    double saturation() const { return saturation_; }
    void setSaturation(double value);
    ColorBallInfo ballInfo() const;
    void setBallInfo(ColorBallInfo info);
    LGGInfo lggInfo() const;
    void setLggInfo(LGGInfo info);

    // As the box's owner: forwarded to the panel's owner.
    void ColorBallsChanged(ColorBallInfo* info) override;
    void LGGChanged(LGGInfo* info) override;

    // Actions.
    void sliderPairChanged(QObject* sender);
    void resetClicked(QObject* sender);

    void awakeFromNib() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorCorrectionOwner* owner_ = nullptr;
    double saturation_ = 100.0;
};
