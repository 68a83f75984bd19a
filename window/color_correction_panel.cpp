/*
 * Builds the colour correction panel's controls and carries edits from them to the owner. Edits in
 * the wheels' box arrive through ColorBallsChanged and LGGChanged and are passed straight on. The
 * saturation slider and its text both end in sliderPairChanged, which brings them into step,
 * stores the value and reports it. Host values come in through the setters; a reset uses the same
 * setters and then tells the owner itself. The box can report only after awakeFromNib has made the
 * panel its owner.
 */
#include "window/color_correction_panel.h"

#include "platform/ui/event.h"
#include "state_record/value_holders/color_ball_data2.h"
#include "state_record/value_holders/lgg_data.h"
#include "window/gradient_slider_cell.h"
#include "window/hover_button.h"
#include "window/window_controller_access.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr const char* kSaturationGroup = "Saturation";
// The middle of the slider's range of 0 to 200; also the starting value and what the reset returns
// to.
constexpr double kNeutralSaturation = 100.0;
constexpr int kSaturationScheme = 3;

// The panel's controls as the window's nib lays them out (y up, a panel 438 wide).
constexpr double kBoxBottom = 40.0;

// The Qt parent owns the label and deletes it, so callers hold a plain pointer.
QLabel* makeLabel(const char* text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("QLabel { color: #B0B0B0; background: transparent; }");
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLineEdit* makeField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    field->setStyleSheet("QLineEdit { color: #D0D0D0; background: #161616; }");
    return field;
}

}  // namespace

ColorCorrectionPanel::ColorCorrectionPanel(QWidget* parent) : PanelBase(parent) {
    resize(438, 330);
    colorBalls = new ColorBallsBox(this);
    // With y up the box runs from 40 to 40 + 290 = 330, the panel's top, and leaves the lowest 40
    // for the saturation row.
    ui::setFrame(colorBalls, QRectF(0.0, kBoxBottom, 438.0, 290.0));
    colorBalls->shadowsLabel = makeLabel("Shadows", colorBalls);
    colorBalls->midLabel = makeLabel("Midtones", colorBalls);
    colorBalls->highlightLabel = makeLabel("Highlights", colorBalls);
    // The box's layout moves its labels and fields but keeps their sizes, so the sizes given here
    // last and also enter the reset points.
    for (QLabel* label : {colorBalls->shadowsLabel, colorBalls->midLabel, colorBalls->highlightLabel})
        label->resize(72, 16);
    colorBalls->shadowsTxt = makeField(colorBalls);
    colorBalls->midTxt = makeField(colorBalls);
    colorBalls->highlightTxt = makeField(colorBalls);
    for (QLineEdit* field : {colorBalls->shadowsTxt, colorBalls->midTxt, colorBalls->highlightTxt})
        field->resize(40, 16);

    auto* title = makeLabel("Saturation", this);
    ui::setFrame(title, QRectF(10.0, 10.0, 80.0, 18.0));
    saturationSlider = new GradientSliderCell(this);
    saturationSlider->setMinValue(0.0);
    saturationSlider->setMaxValue(200.0);
    saturationSlider->setDoubleValue(kNeutralSaturation);
    ui::setFrame(saturationSlider, QRectF(96.0, 12.0, 240.0, 16.0));
    saturationText = makeField(this);
    ui::setFrame(saturationText, QRectF(344.0, 11.0, 50.0, 18.0));
    resetSaturationButton = new HoverButton(this);
    ui::setFrame(resetSaturationButton, QRectF(402.0, 7.0, 16.0, 24.0));
    // The reset of all three wheels sits in the top left corner, clear of the highlights wheel's
    // own reset at the right end of its label.
    resetWheelsButton = new HoverButton(this);
    // This spot lies inside the box's frame. The button is made after the box, so Qt stacks it
    // above and it gets the clicks.
    ui::setFrame(resetWheelsButton, QRectF(8.0, 300.0, 16.0, 24.0));

    // The wheels and the slider take any extra width of the window; the value and its reset keep
    // to the right edge.
    ui::setAutoresizingMask(colorBalls, ui::viewWidthSizable);
    // In a panel 100 wider the slider grows from 240 to 340 and ends at 436, while the text moves
    // from 344 to 444, so the gap of 8 stays.
    ui::setAutoresizingMask(saturationSlider, ui::viewWidthSizable);
    ui::setAutoresizingMask(saturationText, ui::viewMinXMargin);
    ui::setAutoresizingMask(resetSaturationButton, ui::viewMinXMargin);

    saturationSlider->setAction([this](QWidget* sender) { sliderPairChanged(sender); });
    QObject::connect(saturationText, &QLineEdit::editingFinished, this, [this] { sliderPairChanged(saturationText); });
    QObject::connect(resetSaturationButton, &QPushButton::clicked, this,
                     [this] { resetClicked(resetSaturationButton); });
    QObject::connect(resetWheelsButton, &QPushButton::clicked, this, [this] { resetClicked(resetWheelsButton); });
}

ColorCorrectionPanel::~ColorCorrectionPanel() {
    // The controls go with the widget base, after this part: their last signals must not reach it.
    QObject::disconnect(saturationText, nullptr, this, nullptr);
    saturationSlider->setAction(nullptr);
    if (colorBalls != nullptr) colorBalls->setOwner(nullptr);
}

void ColorCorrectionPanel::awakeFromNib() {
    if (colorBalls != nullptr) colorBalls->setOwner(this);
    // Runs the slider's action once by hand, so the pair starts from the slider's value. If the
    // sync succeeds, an owner that is already set is told as well.
    sliderPairChanged(saturationSlider);
    addTrackingForButton(resetSaturationButton);
    if (colorBalls != nullptr) addTrackingForButton(resetWheelsButton, colorBalls->height());
}

void ColorCorrectionPanel::setSaturation(double value) {
    // Kept exactly as given, even outside 0 to 200; after a user's edit it is read back from the
    // slider instead.
    saturation_ = value;
    setControlPair(value, saturationText, saturationSlider, 0);
}

ColorBallInfo ColorCorrectionPanel::ballInfo() const {
    return colorBalls != nullptr ? colorBalls->ballInfo() : ColorBallInfo{};
}

void ColorCorrectionPanel::setBallInfo(ColorBallInfo info) {
    if (colorBalls == nullptr) return;
    colorBalls->PushColorBallPositions(info);
    colorBalls->setNeedsDisplay();
}

LGGInfo ColorCorrectionPanel::lggInfo() const { return colorBalls != nullptr ? colorBalls->lggInfo() : LGGInfo{}; }

void ColorCorrectionPanel::setLggInfo(LGGInfo info) {
    if (colorBalls == nullptr) return;
    colorBalls->PushLGGInfo(info);
    // The push refreshes the text fields, but the arc pointers are painted by the box and move
    // only with a repaint.
    colorBalls->setNeedsDisplay();
}

void ColorCorrectionPanel::ColorBallsChanged(ColorBallInfo* info) {
    // The box passes the address of its own record, not a copy, so an owner that keeps the pointer
    // would see later edits through it.
    if (owner_ != nullptr) owner_->ballsChanged(info);
}

void ColorCorrectionPanel::LGGChanged(LGGInfo* info) {
    if (owner_ != nullptr) owner_->lggChanged(info);
}

void ColorCorrectionPanel::sliderPairChanged(QObject* sender) {
    if (sender != nullptr && sender == saturationSlider) {
        // The action carries only its sender, so the current event tells the stage of the drag.
        // The group opens before the value is reported below, so the first change falls inside it.
        // Text edits open no group.
        if (ui::currentEventType() == ui::leftMouseDown)
            startWindowUndoGroup(kSaturationGroup);
        else if (ui::currentEventType() == ui::leftMouseUp)
            endWindowUndoGroup(kSaturationGroup);
    }
    if (sender == nullptr || (sender != saturationText && sender != saturationSlider)) return;
    // When the pair cannot be synced, nothing is stored or reported.
    if (!syncControlPairs(sender, saturationText, saturationSlider, 0)) return;
    // Read from the slider whichever control was edited, so a typed number is stored as the slider
    // holds it.
    saturation_ = saturationSlider->doubleValue();
    if (owner_ != nullptr) owner_->colorSaturationChanged(saturation_);
}

void ColorCorrectionPanel::resetClicked(QObject* sender) {
    if (sender != nullptr && sender == resetSaturationButton) {
        setSaturation(kNeutralSaturation);
        if (owner_ != nullptr) owner_->colorSaturationChanged(kNeutralSaturation);
    } else if (sender != nullptr && sender == resetWheelsButton) {
        LGGInfo lgg;
        ColorBallInfo balls;
        LGGData::Reset(&lgg);
        ColorBallData2::Reset(&balls);
        // The controls are set first, so an owner that reads the panel back during its call finds
        // the reset values. The pointers it gets lead to locals and are valid only during that
        // call.
        setBallInfo(balls);
        setLggInfo(lgg);
        if (owner_ != nullptr) {
            owner_->ballsChanged(&balls);
            owner_->lggChanged(&lgg);
        }
    }
}

void ColorCorrectionPanel::paintEvent(QPaintEvent* event) {
    // Qt paints child widgets after their parent, so the slider has these settings before it draws
    // itself.
    setSlider(saturationSlider, kSaturationScheme, kNeutralSaturation);
    PanelBase::paintEvent(event);
}
