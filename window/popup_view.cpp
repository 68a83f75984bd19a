/*
 * Stacks a title panel and a list of collapsible sections from top to bottom and keeps the content
 * view exactly as tall as what is open. The open flags in sections_ drive everything: loading
 * resets them, toggle flips one, and both then call rearrangeViews, which sizes the view and
 * places or hides each panel. Outlets may be null, and the layout then passes over them. Panels
 * are stored as plain widgets and handed out through typed accessors, and setController connects
 * them to the controller.
 */
#include "window/popup_view.h"

#include "platform/ui/user_defaults.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector_panel.h"
#include "window/camera_settings_panel.h"
#include "window/color_correction_panel.h"
#include "window/curve_panel.h"
#include "window/hdr_panel.h"
#include "window/header_panel.h"
#include "window/hsl_curve_panel.h"
#include "window/levels_panel.h"
#include "window/popup_controller.h"
#include "window/title_panel.h"

#include <QRectF>
#include <QResizeEvent>

namespace {

// Rows are looked up by Section value, so their order must follow the enum.
struct SectionInfo {
    const char* key;
    bool openAtLoad;
};

// clang-format off
constexpr SectionInfo sectionInfo[PopupView::sectionCount] = {
    {"CamSelPanelOpen", true},  {"HDRPanelOpen", false},  {"CamAdvPanelOpen", false},
    {"CamSetPanelOpen", true},  {"HSLPanelOpen", true},   {"ColorPanelOpen", true},
    {"CurvePanelOpen", true},   {"LevelsPanelOpen", true},
};
// clang-format on

}  // namespace

const char* PopupView::openKey(Section section) { return sectionInfo[section].key; }

bool PopupView::openAtLoad(Section section) { return sectionInfo[section].openAtLoad; }

// No outlet is set at this point, so the layout has height zero and only the open flags matter.
// awakeFromNib repeats the load to bring headers and panels into line.
PopupView::PopupView(QWidget* parent) : ui::View(parent) { loadGlobalPositionInfo(); }

void PopupView::awakeFromNib() { loadGlobalPositionInfo(); }

void PopupView::loadGlobalPositionInfo() {
    // Every load starts from the same open states; the states written by the toggles are not read.
    for (int i = 0; i < sectionCount; ++i) sections_[i].open = sectionInfo[i].openAtLoad;
    for (const SectionViews& section : sections_)
        if (section.header != nullptr) section.header->setButtonState(section.open);

    // A stored window frame is applied to the window that shows this view, if there is one. Data
    // that is not a non-empty rectangle is skipped.
    const QVariant stored = ui::standardUserDefaults()->value("popupFrame");
    if (stored.isValid() && stored.canConvert<QRectF>()) {
        const QRectF frame = stored.toRectF();
        QWidget* shown = window();
        // window() returns this view itself when it has no parent window; the test keeps the
        // stored frame from being applied to the content view. A hidden window is left alone too.
        if (!frame.isEmpty() && shown != this && shown->isVisible()) shown->setGeometry(frame.toRect());
    }
    // Comes after the flags are reset, because the layout reads them.
    rearrangeViews(false);
}

// The flag is flipped first, since the stored value, the header button and the layout are all
// taken from it.
void PopupView::toggle(Section section) {
    SectionViews& views = sections_[section];
    views.open = !views.open;
    ui::standardUserDefaults()->setValue(sectionInfo[section].key, views.open);
    if (views.header != nullptr) views.header->setButtonState(views.open);
    rearrangeViews(true);
}

void PopupView::rearrangeViews(bool) {
    // A null view counts as zero height, matching appendView, which then leaves the position
    // unchanged.
    const auto heightOf = [](const QWidget* view) { return view != nullptr ? ui::frame(view).height() : 0.0; };
    double total = heightOf(titlePanel);
    for (const SectionViews& section : sections_)
        total += heightOf(section.header) + (section.open ? heightOf(section.panel) : 0.0);
    // The width is passed through unchanged. resizeEvent reacts only to a new width, so this
    // height change does not start another layout.
    resize(width(), static_cast<int>(total));

    // Each call returns the top of the next view. With a title of 40, an open section of 20 plus
    // 100 and a closed one with a header of 20, y runs 40, 60, 160, 180, which equals the total
    // above.
    double y = appendView(titlePanel, 0.0);
    for (const SectionViews& section : sections_) {
        y = appendView(section.header, y);
        if (section.open)
            y = appendView(section.panel, y);
        else
            removeView(section.panel);
    }
}

void PopupView::resizeEvent(QResizeEvent* event) {
    ui::View::resizeEvent(event);
    if (event->oldSize().width() != width()) rearrangeViews(false);
}

double PopupView::appendView(QWidget* view, double lastY) {
    if (view == nullptr) return lastY;
    // In Qt, setParent hides the widget, so the show() below is needed for newly adopted views as
    // well as for reopened panels.
    if (view->parentWidget() != this) view->setParent(this);
    const double h = ui::frame(view).height();
    // A view keeps its own height and takes the full width, which is how a new width reaches the
    // panels.
    ui::setFrame(view, QRectF(0.0, lastY, width(), h));
    view->show();
    return lastY + h;
}

void PopupView::removeView(QWidget* view) {
    // A closed panel keeps its state and its place among the subviews; it is only hidden.
    if (view != nullptr && view->parentWidget() == this) view->hide();
}

// The unchecked casts hold because each panel slot is written only by the setter of the same type.
CameraSelectorPanel* PopupView::camSelectorPanel() const { return static_cast<CameraSelectorPanel*>(panel(camSel)); }
CameraAdvancedPanel* PopupView::camAdvancedPanel() const { return static_cast<CameraAdvancedPanel*>(panel(camAdv)); }
CameraSettingsPanel* PopupView::camSettingsPanel() const { return static_cast<CameraSettingsPanel*>(panel(camSet)); }
HDRPanel* PopupView::hdrPanel() const { return static_cast<HDRPanel*>(panel(hdr)); }
HSLCurvePanel* PopupView::hslPanel() const { return static_cast<HSLCurvePanel*>(panel(hsl)); }
ColorCorrectionPanel* PopupView::colorPanel() const { return static_cast<ColorCorrectionPanel*>(panel(color)); }
CurvePanel* PopupView::curvePanel() const { return static_cast<CurvePanel*>(panel(curves)); }
LevelsPanel* PopupView::levelsPanel() const { return static_cast<LevelsPanel*>(panel(levels)); }

// The setters only store the pointer. The panel appears at the next rearrangeViews and gets its
// owner at the next setController.
void PopupView::setCamSelectorPanel(CameraSelectorPanel* p) { sections_[camSel].panel = p; }
void PopupView::setCamAdvancedPanel(CameraAdvancedPanel* p) { sections_[camAdv].panel = p; }
void PopupView::setCamSettingsPanel(CameraSettingsPanel* p) { sections_[camSet].panel = p; }
void PopupView::setHdrPanel(HDRPanel* p) { sections_[hdr].panel = p; }
void PopupView::setHslPanel(HSLCurvePanel* p) { sections_[hsl].panel = p; }
void PopupView::setColorPanel(ColorCorrectionPanel* p) { sections_[color].panel = p; }
void PopupView::setCurvePanel(CurvePanel* p) { sections_[curves].panel = p; }
void PopupView::setLevelsPanel(LevelsPanel* p) { sections_[levels].panel = p; }

// Reaches only the panels already set, so call it after the panel setters. A null controller is
// passed on to them as well.
void PopupView::setController(PopupController* controller) {
    controller_ = controller;
    if (auto* p = camAdvancedPanel()) p->setOwner(controller);
    if (auto* p = camSelectorPanel()) p->setOwner(controller);
    if (auto* p = camSettingsPanel()) p->setOwner(controller);
    if (auto* p = hdrPanel()) p->setOwner(controller);
    if (auto* p = hslPanel()) p->setOwner(controller);
    if (auto* p = colorPanel()) p->setOwner(controller);
    if (auto* p = curvePanel()) p->setOwner(controller);
    if (auto* p = levelsPanel()) p->setOwner(controller);
}
