/*
 * Builds the control window's widget tree in code and then wakes it. A scroll view fills the root
 * and shows one tall popup view, which holds the title panel and a header and panel for each
 * section. Sizes and titles come from a table indexed by section, and the header buttons call back
 * into the popup view to toggle their section. Outlets are all set during building, so waking has
 * to come last.
 */
#include "window/window_nib.h"

#include "platform/ui/nib_object.h"
#include "window/backing_view.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector_panel.h"
#include "window/camera_settings_panel.h"
#include "window/color_correction_panel.h"
#include "window/curve_panel.h"
#include "window/gray_scroller.h"
#include "window/hdr_panel.h"
#include "window/header_panel.h"
#include "window/hsl_curve_panel.h"
#include "window/levels_panel.h"
#include "window/popup_view.h"
#include "window/title_panel.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using namespace window_nib;

// 450 - 12 = 438: the width left beside the vertical scroll bar, and the narrowest the popup view
// gets.
constexpr int popupWidth = contentWidth - scrollerWidth;

// The table of these is indexed by PopupView::Section, so its entries must stay in the enum's
// order; a new section needs an entry here and a case in buildWindowNib.
struct SectionLayout {
    const char* title;
    int panelHeight;
};

// clang-format off
constexpr SectionLayout sectionLayout[PopupView::sectionCount] = {
    {"CAMERA SELECTION", 192}, {"PROJECT COLOR SPACE", 56}, {"CAMERA ADVANCED", 96},
    {"CAMERA SETTINGS", 236},  {"HSL CURVES", 300},         {"COLOR CORRECTION", 330},
    {"CURVES", 310},           {"LEVELS", 220},
};
// clang-format on

QPushButton* flatButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet("QPushButton { border: none; background: transparent; color: #A0A0A0; }");
    return button;
}

// Lays the header out at popupWidth: the text button spans 364 to 408 and the icon button 410 to
// 426, which leaves 12 at the right edge. Their flexible left margin keeps them at that edge when
// the header grows wider.
HeaderPanel* makeHeader(PopupView* popupView, PopupView::Section section) {
    auto* header = new HeaderPanel(popupView);
    header->setGeometry(0, 0, popupWidth, headerHeight);
    auto* title = new QLabel(sectionLayout[section].title, header);
    title->setStyleSheet("QLabel { color: #B0B0B0; background: transparent; }");
    QFont font = title->font();
    font.setPointSizeF(9.0);
    font.setBold(true);
    title->setFont(font);
    ui::setFrame(title, QRectF(12, 4, 260, 18));

    header->hideText = flatButton(header);
    ui::setFrame(header->hideText, QRectF(popupWidth - 74, 4, 44, 18));
    ui::setAutoresizingMask(header->hideText, ui::viewMinXMargin);
    header->hideButton = flatButton(header);
    header->hideButton->setIconSize(QSize(16, 16));
    ui::setFrame(header->hideButton, QRectF(popupWidth - 28, 5, 16, 16));
    ui::setAutoresizingMask(header->hideButton, ui::viewMinXMargin);

    // Both buttons send the section's toggle action to the popup view.
    const auto toggle = [popupView, section] { popupView->toggle(section); };
    // The popup view is the context object, so Qt drops the connection when it is destroyed and
    // the captured pointer is not used afterwards.
    QObject::connect(header->hideText, &QPushButton::clicked, popupView, toggle);
    QObject::connect(header->hideButton, &QPushButton::clicked, popupView, toggle);
    return header;
}

// Creates one section's panel as a child of the popup view, which thereby owns it. Panel needs a
// constructor that takes its parent.
template <class Panel>
Panel* makePanel(PopupView* popupView, PopupView::Section section) {
    auto* panel = new Panel(popupView);
    panel->setGeometry(0, 0, popupWidth, sectionLayout[section].panelHeight);
    return panel;
}

// Keeps the popup view as wide as the scroll view shows it, never narrower than the width the
// panels are laid out for (below that the scroll view scrolls sideways); its height stays the
// panels' total.
class PopupWidthFollower final : public QObject {
public:
    // Being a child of the viewport, the filter is deleted along with the widget it watches.
    PopupWidthFollower(QWidget* viewport, PopupView* popupView) : QObject(viewport), popupView_(popupView) {
        viewport->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // A viewport 500 wide gives 500, one 400 wide gives 438. The cast holds because the
            // filter is installed on the viewport alone.
            const int width = std::max(popupWidth, static_cast<QWidget*>(watched)->width());
            if (width != popupView_->width()) popupView_->resize(width, popupView_->height());
        }
        // False passes the event on, so the viewport still handles its own resize.
        return false;
    }

private:
    PopupView* popupView_;
};

}  // namespace

WindowNib buildWindowNib() {
    WindowNib nib;
    // Created without a parent, so whoever receives the nib must delete this root; the other views
    // go with it.
    nib.backingView = new BackingView();
    nib.backingView->resize(contentWidth, contentHeight);

    // The scroll view fills the content root whatever the window's size.
    nib.scrollView = new QScrollArea(nib.backingView);
    nib.scrollView->setGeometry(0, 0, contentWidth, contentHeight);
    auto* fill = new QVBoxLayout(nib.backingView);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(nib.scrollView);
    nib.scrollView->setFrameShape(QFrame::NoFrame);
    nib.scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A bar that is always shown keeps the viewport's width from changing when sections open or
    // close.
    nib.scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* scroller = new GrayScroller();
    scroller->setStyleSheet(QString("QScrollBar:vertical { width: %1px; }").arg(scrollerWidth));
    // The scroll area takes ownership of the bar and deletes the one it had; the popup view gets
    // only a plain pointer to it below.
    nib.scrollView->setVerticalScrollBar(scroller);
    auto* sidewaysScroller = new GrayScroller(Qt::Horizontal);
    sidewaysScroller->setStyleSheet(QString("QScrollBar:horizontal { height: %1px; }").arg(scrollerWidth));
    nib.scrollView->setHorizontalScrollBar(sidewaysScroller);
    nib.scrollView->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    nib.scrollView->viewport()->setAutoFillBackground(false);

    // Has no parent until setWidget hands it to the scroll area, which owns it from then on.
    auto* popupView = new PopupView();
    popupView->resize(popupWidth, contentHeight);
    popupView->scroller = scroller;
    popupView->titlePanel = new TitlePanel(popupView);
    popupView->titlePanel->setGeometry(0, 0, popupWidth, titleHeight);
    for (int i = 0; i < PopupView::sectionCount; ++i) {
        const auto section = static_cast<PopupView::Section>(i);
        popupView->setHeader(section, makeHeader(popupView, section));
        // Each section has its own panel class and setter, so the type is picked here case by
        // case.
        switch (section) {
            case PopupView::camSel:
                popupView->setCamSelectorPanel(makePanel<CameraSelectorPanel>(popupView, section));
                break;
            case PopupView::hdr: popupView->setHdrPanel(makePanel<HDRPanel>(popupView, section)); break;
            case PopupView::camAdv:
                popupView->setCamAdvancedPanel(makePanel<CameraAdvancedPanel>(popupView, section));
                break;
            case PopupView::camSet:
                popupView->setCamSettingsPanel(makePanel<CameraSettingsPanel>(popupView, section));
                break;
            case PopupView::hsl: popupView->setHslPanel(makePanel<HSLCurvePanel>(popupView, section)); break;
            case PopupView::color: popupView->setColorPanel(makePanel<ColorCorrectionPanel>(popupView, section)); break;
            case PopupView::curves: popupView->setCurvePanel(makePanel<CurvePanel>(popupView, section)); break;
            case PopupView::levels: popupView->setLevelsPanel(makePanel<LevelsPanel>(popupView, section)); break;
            // Never reached, as the loop stops before it; it only completes the switch over the
            // enum.
            case PopupView::sectionCount: break;
        }
    }
    nib.scrollView->setWidget(popupView);
    // The scroll area must not size the popup view itself, since its height is the panels' total;
    // the follower below adjusts just the width.
    nib.scrollView->setWidgetResizable(false);
    new PopupWidthFollower(nib.scrollView->viewport(), popupView);
    nib.popupView = popupView;
    return nib;
}

void awakeWindowNib(const WindowNib& nib) {
    // Every view, the scroller and the popup view in the scroll view included, descends from the root.
    ui::awakeFromNib(nib.backingView);
}

WindowNib loadWindowNib() {
    WindowNib nib = buildWindowNib();
    awakeWindowNib(nib);
    return nib;
}
