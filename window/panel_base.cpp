#include "window/panel_base.h"

#include "platform/ui/slider.h"
#include "platform/ui/text_value.h"
#include "window/gradient_slider_cell.h"
#include "window/hover_button.h"

#include <algorithm>

PanelBase::PanelBase(QWidget* parent) : ui::View(parent) {}

PanelBase::~PanelBase() {
    for (const auto& [id, button] : trackingDict_) removeTrackingArea(id);
}

const char* PanelBase::formatForPrecision(int precision) {
    switch (precision) {
        case 3: return "%1.3f";
        case 2: return "%1.2f";
        case 1: return "%1.1f";
        default: return "%1.0f";
    }
}

bool PanelBase::syncControlPairs(QObject* sender, QLineEdit* text, ui::Slider* slider, int precision) {
    if (sender == nullptr || text == nullptr || slider == nullptr) return false;
    const char* format = formatForPrecision(precision);
    // Each control redraws itself when what it shows changes, and only then.
    const auto show = [text](const QString& shown) {
        if (text->text() != shown) text->setText(shown);
    };
    if (sender == slider) {
        show(QString::asprintf(format, slider->doubleValue()));
    } else if (sender == text) {
        const std::optional<double> typed = ui::doubleValue(*text);
        if (!typed) {
            // Text that is no number is refused: the field shows the value it had again.
            show(QString::asprintf(format, slider->doubleValue()));
            return false;
        }
        const double clamped = std::clamp(*typed, slider->minValue(), std::max(slider->minValue(), slider->maxValue()));
        // The typed text is rewritten in the format even when the value stays (e.g. "250" -> "200").
        show(QString::asprintf(format, clamped));
        slider->setDoubleValue(clamped);
        text->setModified(false);  // the edit is finished: the host's Undo and Redo keys work in the field
    }
    return true;
}

void PanelBase::setControlPair(double value, QLineEdit* text, ui::Slider* slider, int precision) {
    // The host's echo of a drag still under way is older than what the held slider shows; the
    // release writes the slider's own value.
    if (slider == nullptr || slider->isTracking()) return;
    slider->setDoubleValue(value);
    syncControlPairs(slider, text, slider, precision);
}

void PanelBase::setSlider(ui::Slider* slider, int scheme, double defaultValue) {
    if (auto* cell = dynamic_cast<GradientSliderCell*>(slider)) {
        cell->setScheme(scheme);
        cell->setDefaultValue(defaultValue);
    }
}

void PanelBase::addTrackingForButton(QAbstractButton* button) {
    if (button != nullptr) addTrackingForButton(button, ui::frame(button).height());
}

void PanelBase::addTrackingForButton(QAbstractButton* button, double height) {
    if (button == nullptr) return;
    tracking_ = true;
    buttons_.push_back(button);
    buttonHeights_[button] = height;
    addTrackingButton(button);
}

void PanelBase::addTrackingForView(QWidget* view, QAbstractButton* button) {
    if (button == nullptr) return;
    tracking_ = true;
    buttons_.push_back(button);
    buttonHeights_[button] = view;
    addTrackingButton(button);
}

void PanelBase::addTrackingButton(QAbstractButton* button) {
    QRectF rect;
    const auto entry = buttonHeights_.find(button);
    QWidget* const* view = entry != buttonHeights_.end() ? std::get_if<QWidget*>(&entry->second) : nullptr;
    if (view != nullptr && *view != nullptr) {
        rect = ui::frame(*view);
    } else {
        const double* stored = entry != buttonHeights_.end() ? std::get_if<double>(&entry->second) : nullptr;
        const double h = stored != nullptr ? *stored : 0.0;
        const QRectF buttonFrame = ui::frame(button);
        // Y grows upwards here: the band's upper edge is the button's upper edge.
        rect = QRectF(0.0, buttonFrame.y() + buttonFrame.height() - h, bounds().width(), h);
    }
    QVariantMap userInfo;
    userInfo.insert("target", QVariant::fromValue<QObject*>(button));
    const int id = addTrackingArea(rect, ui::trackingMouseEnteredAndExited | ui::trackingActiveAlways, userInfo);
    trackingDict_[id] = button;
}

void PanelBase::updateTrackingAreas() {
    if (!tracking_) return;
    for (const auto& [id, button] : trackingDict_) removeTrackingArea(id);
    trackingDict_.clear();
    for (QAbstractButton* button : buttons_) addTrackingButton(button);
}

namespace {

void setHover(const ui::TrackingArea& area, bool over) {
    auto* button = dynamic_cast<HoverButton*>(area.userInfo.value("target").value<QObject*>());
    if (button == nullptr) return;
    if (button->mouseIsOver() == over) return;
    button->setMouseIsOver(over);
    button->update();
}

}  // namespace

void PanelBase::mouseEntered(const ui::TrackingArea& area) { setHover(area, true); }

void PanelBase::mouseExited(const ui::TrackingArea& area) { setHover(area, false); }

void PanelBase::setPopupHeight(QWidget* view, double height) {
    if (view == nullptr) return;
    const QRectF f = ui::frame(view);
    ui::setFrame(view, QRectF(f.x(), f.y(), f.width(), height));
}
