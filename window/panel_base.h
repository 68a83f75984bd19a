#pragma once
#include "platform/ui/view.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <map>
#include <variant>
#include <vector>

namespace ui {
class Slider;
}

// The common base of the panels with text/slider pairs and reset buttons: it keeps a text field and
// a slider in step with a fixed number of decimals, sets the colour scheme of gradient sliders,
// and lights up each reset button while the mouse is over the area that it resets.
// Not flipped (y grows upwards), like the panels.
class PanelBase : public ui::View {
public:
    explicit PanelBase(QWidget* parent = nullptr);
    ~PanelBase() override;

    void awakeFromNib() override {}

    // The sender is the text field or the slider of the pair: a slider copies its value into the
    // text; a typed value is clamped to the slider's range, rewritten and set on the slider. Text
    // that is no number (see ui::numberFromText) is refused: the field shows the slider's value
    // again and the answer is false, for the caller to report nothing.
    bool syncControlPairs(QObject* sender, QLineEdit* text, ui::Slider* slider, int precision);
    // Shows a value pushed from the host: the slider takes it, the text shows the slider's value;
    // nothing changes while the user holds the slider (the echo of the drag is older than it).
    void setControlPair(double value, QLineEdit* text, ui::Slider* slider, int precision);
    // Sets the scheme and default of a gradient slider (other sliders are left alone).
    void setSlider(ui::Slider* slider, int scheme, double defaultValue);

    // Reset buttons: lit while the mouse is in a band of the panel's width reaching `height` down
    // from the button's top edge (by default the button's own height), or over a view's frame.
    void addTrackingForButton(QAbstractButton* button);
    void addTrackingForButton(QAbstractButton* button, double height);
    void addTrackingForView(QWidget* view, QAbstractButton* button);
    void addTrackingButton(QAbstractButton* button);
    void updateTrackingAreas() override;
    void mouseEntered(const ui::TrackingArea& area) override;
    void mouseExited(const ui::TrackingArea& area) override;

    // Sets the view's frame height, keeping its origin and width.
    void setPopupHeight(QWidget* view, double height);

    // The printf format of a number of decimals: 3, 2, 1 or else 0.
    static const char* formatForPrecision(int precision);

private:
    using Area = std::variant<double, QWidget*>;  // a band height, or the area of a view

    bool tracking_ = false;                         // the containers exist
    std::map<int, QAbstractButton*> trackingDict_;  // tracking area id -> the button it serves
    std::vector<QAbstractButton*> buttons_;
    std::map<QAbstractButton*, Area> buttonHeights_;
};
