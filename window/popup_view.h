#pragma once
#include "platform/ui/view.h"

#include <array>

class PopupController;
class TitlePanel;
class HeaderPanel;
class CameraSelectorPanel;
class CameraAdvancedPanel;
class CameraSettingsPanel;
class HDRPanel;
class HSLCurvePanel;
class ColorCorrectionPanel;
class CurvePanel;
class LevelsPanel;
class GradientSliderCell;
class QScrollBar;

// The window's tall content view inside the scroll view: the title panel, then eight sections of a
// header and a panel. A closed section shows only its header (its panel is hidden, never deleted).
// Flipped: the first view is at the top.
class PopupView : public ui::View {
public:
    // The sections in the order of the window.
    enum Section { camSel, hdr, camAdv, camSet, hsl, color, curves, levels, sectionCount };

    // The user-defaults key under which each section's open state is written.
    static const char* openKey(Section section);
    // The open state of each section at every load.
    static bool openAtLoad(Section section);

    explicit PopupView(QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }
    void awakeFromNib() override;

    void loadGlobalPositionInfo();

    // The actions of the eight header buttons.
    void toggleCamSel(QObject* /*sender*/ = nullptr) { toggle(camSel); }
    void toggleHDR(QObject* /*sender*/ = nullptr) { toggle(hdr); }
    void toggleCamAdv(QObject* /*sender*/ = nullptr) { toggle(camAdv); }
    void toggleCamSet(QObject* /*sender*/ = nullptr) { toggle(camSet); }
    void toggleHSL(QObject* /*sender*/ = nullptr) { toggle(hsl); }
    void toggleColor(QObject* /*sender*/ = nullptr) { toggle(color); }
    void toggleCurves(QObject* /*sender*/ = nullptr) { toggle(curves); }
    void toggleLevels(QObject* /*sender*/ = nullptr) { toggle(levels); }
    void toggle(Section section);

    void resizeUI() { rearrangeViews(true); }
    void rearrangeViews(bool animate);
    double appendView(QWidget* view, double lastY);
    void removeView(QWidget* view);

    bool isOpen(Section section) const { return sections_[section].open; }
    bool cameraSelectorOpen() const { return isOpen(camSel); }
    bool cameraAdvancedOpen() const { return isOpen(camAdv); }
    bool cameraSettingsOpen() const { return isOpen(camSet); }
    bool hslCurvesOpen() const { return isOpen(hsl); }
    bool hdrPanelOpen() const { return isOpen(hdr); }
    bool colorCorrectionOpen() const { return isOpen(color); }
    bool curvesOpen() const { return isOpen(curves); }
    bool levelsOpen() const { return isOpen(levels); }

    // Outlets.
    TitlePanel* titlePanel = nullptr;
    HeaderPanel* header(Section section) const { return sections_[section].header; }
    void setHeader(Section section, HeaderPanel* header) { sections_[section].header = header; }
    GradientSliderCell* expSliderCell = nullptr;  // filled by the nib, read by nothing here
    GradientSliderCell* tempSliderCell = nullptr;
    GradientSliderCell* tintSliderCell = nullptr;
    QScrollBar* scroller = nullptr;

    // The panels, held without ownership (they are subviews).
    QWidget* panel(Section section) const { return sections_[section].panel; }
    CameraSelectorPanel* camSelectorPanel() const;
    CameraAdvancedPanel* camAdvancedPanel() const;
    CameraSettingsPanel* camSettingsPanel() const;
    HDRPanel* hdrPanel() const;
    HSLCurvePanel* hslPanel() const;
    ColorCorrectionPanel* colorPanel() const;
    CurvePanel* curvePanel() const;
    LevelsPanel* levelsPanel() const;
    void setCamSelectorPanel(CameraSelectorPanel* panel);
    void setCamAdvancedPanel(CameraAdvancedPanel* panel);
    void setCamSettingsPanel(CameraSettingsPanel* panel);
    void setHdrPanel(HDRPanel* panel);
    void setHslPanel(HSLCurvePanel* panel);
    void setColorPanel(ColorCorrectionPanel* panel);
    void setCurvePanel(CurvePanel* panel);
    void setLevelsPanel(LevelsPanel* panel);

    // Makes the controller the owner of every panel.
    void setController(PopupController* controller);
    PopupController* controller() const { return controller_; }

protected:
    // A new width (the scroll view's, as the window is resized) is passed on to every view.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SectionViews {
        bool open = false;
        HeaderPanel* header = nullptr;
        QWidget* panel = nullptr;
    };

    std::array<SectionViews, sectionCount> sections_;
    PopupController* controller_ = nullptr;
};
