#include "window/camera_settings_panel.h"

#include "camera_profiles/camera_pack.h"
#include "global_record/global_data.h"
#include "gpu/data_manager.h"
#include "gpu/pthread_lock_guard.h"
#include "platform/log/shr_log.h"
#include "platform/ui/event.h"
#include "window/black_popup_button_cell.h"
#include "window/color_pick_poll.h"
#include "window/geometry/camera_settings_tables.h"
#include "window/geometry/pick_file.h"
#include "window/geometry/white_balance_solve.h"
#include "window/gradient_slider_cell.h"
#include "window/hover_button.h"
#include "window/hsl_channel_images.h"
#include "window/raw_window_images.h"
#include "window/window_controller_access.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <exception>
#include <memory>

namespace {

using camera_settings_tables::kExposureFalseColor;
using camera_settings_tables::kNoFalseColor;
using camera_settings_tables::kWhiteBalanceFalseColor;

QLabel* makeLabel(const char* text, QWidget* parent, const QRectF& frame) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("QLabel { color: #B0B0B0; background: transparent; }");
    ui::setFrame(label, frame);
    return label;
}

QLineEdit* makeField(QWidget* parent, const QRectF& frame) {
    auto* field = new QLineEdit(parent);
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    field->setStyleSheet("QLineEdit { color: #D0D0D0; background: #161616; }");
    ui::setFrame(field, frame);
    return field;
}

GradientSliderCell* makeSlider(QWidget* parent, double minValue, double maxValue, const QRectF& frame) {
    auto* slider = new GradientSliderCell(parent);
    slider->setMinValue(minValue);
    slider->setMaxValue(maxValue);
    ui::setFrame(slider, frame);
    return slider;
}

HoverButton* makeReset(QWidget* parent, const QRectF& frame) {
    auto* button = new HoverButton(parent);
    ui::setFrame(button, frame);
    return button;
}

QCheckBox* makeSwitch(QWidget* parent, const QRectF& frame) {
    auto* box = new QCheckBox(parent);
    box->setFocusPolicy(Qt::NoFocus);
    ui::setFrame(box, frame);
    return box;
}

void fillPopup(QComboBox* popup, const char* items) {
    popup->clear();
    popup->addItems(QString(items).split('|'));
}

// A pack checked out of the camera pack cache under the render lock, checked in again (under the
// lock) when it goes.
class CheckedOutPack {
public:
    CheckedOutPack(GlobalData* record, unsigned id) : record_(record), id_(id) {
        try {
            pack_ = record_->dataManager->CameraPackCO(id_);
            checkedOut_ = true;
        } catch (const std::exception& e) {
            shrLog("Could not load camera profile: %s\n", e.what());
        }
    }
    ~CheckedOutPack() {
        if (!checkedOut_) return;
        PthreadLockGuard lock(record_->renderLock);
        record_->dataManager->CameraPackCI(id_);
    }
    CheckedOutPack(const CheckedOutPack&) = delete;
    CheckedOutPack& operator=(const CheckedOutPack&) = delete;

    const camerapack::pack* get() const { return pack_.get(); }

private:
    GlobalData* record_;
    unsigned id_;
    std::shared_ptr<camerapack::pack> pack_;
    bool checkedOut_ = false;
};

bool isCamera(const GlobalData* record, int id) {
    return id >= 2 && record->cameraMap != nullptr && record->cameraMap->count(static_cast<std::uint32_t>(id)) != 0;
}

}  // namespace

CameraSettingsPanel::CameraSettingsPanel(QWidget* parent) : PanelBase(parent) {
    resize(438, 236);
    makeLabel("Exposure", this, QRectF(10, 206, 82, 18));
    makeLabel("Temperature", this, QRectF(10, 176, 82, 18));
    makeLabel("Tint", this, QRectF(10, 146, 82, 18));
    exposureSlider = makeSlider(this, -4.0, 4.0, QRectF(96, 207, 196, 16));
    temperatureSlider = makeSlider(this, -4000.0, 4000.0, QRectF(96, 177, 196, 16));
    tintSlider = makeSlider(this, -100.0, 100.0, QRectF(96, 147, 196, 16));
    resetExposure = makeReset(this, QRectF(296, 203, 16, 24));
    resetTemp = makeReset(this, QRectF(296, 173, 16, 24));
    resetTint = makeReset(this, QRectF(296, 143, 16, 24));
    exposureText = makeField(this, QRectF(318, 206, 52, 18));
    temperatureText = makeField(this, QRectF(318, 176, 52, 18));
    tintText = makeField(this, QRectF(318, 146, 52, 18));
    wbColorPicker = new QPushButton(this);
    wbColorPicker->setFlat(true);
    wbColorPicker->setFocusPolicy(Qt::NoFocus);
    wbColorPicker->setStyleSheet("QPushButton { border: 1px solid #808080; border-radius: 4px; background: #262626; }");
    ui::setFrame(wbColorPicker, QRectF(380, 160, 34, 20));

    outputTxEnable = makeSwitch(this, QRectF(10, 112, 20, 18));
    outputTxText = makeLabel("Apply Rec.709 transform", this, QRectF(34, 112, 260, 18));
    fcExposureEnable = makeSwitch(this, QRectF(10, 76, 20, 18));
    makeLabel("False Color Exposure", this, QRectF(34, 76, 160, 18));
    fcExposureSelection = new BlackPopupButtonCell(this);
    ui::setFrame(fcExposureSelection, QRectF(210, 74, 160, 22));
    fcWhiteBalanceEnable = makeSwitch(this, QRectF(10, 44, 20, 18));
    makeLabel("False Color White Balance", this, QRectF(34, 44, 170, 18));
    fcWhiteBalanceSelection = new BlackPopupButtonCell(this);
    ui::setFrame(fcWhiteBalanceSelection, QRectF(210, 42, 160, 22));

    pairs_ = {{{exposureText, exposureSlider, 2, "Exposure"},
               {temperatureText, temperatureSlider, 0, "Temperature"},
               {tintText, tintSlider, 0, "Tint"}}};
    for (const Pair& pair : pairs_) {
        pair.slider->setAction([this](QWidget* sender) { sliderPairChanged(sender); });
        QLineEdit* text = pair.text;
        QObject::connect(text, &QLineEdit::editingFinished, this, [this, text] { sliderPairChanged(text); });
    }
    QObject::connect(resetExposure, &QPushButton::clicked, this, [this] { resetExposureClicked(); });
    QObject::connect(resetTemp, &QPushButton::clicked, this, [this] { resetTemperatureClicked(); });
    QObject::connect(resetTint, &QPushButton::clicked, this, [this] { resetTintClicked(); });
    QObject::connect(outputTxEnable, &QCheckBox::clicked, this, [this] { outputTxChanged(); });
    for (QCheckBox* box : {fcExposureEnable, fcWhiteBalanceEnable})
        QObject::connect(box, &QCheckBox::clicked, this, [this, box] { falseColorTypeChanged(box); });
    for (QComboBox* popup :
         {static_cast<QComboBox*>(fcExposureSelection), static_cast<QComboBox*>(fcWhiteBalanceSelection)})
        QObject::connect(popup, QOverload<int>::of(&QComboBox::activated), this,
                         [this, popup] { falseColorIndexChanged(popup); });
    QObject::connect(wbColorPicker, &QPushButton::clicked, this, [this] { doColorPick(); });
    wbColorPoll_ = new ColorPickPoll(
        pick_file::Kind::source,
        [this](const math::vector3<float>& colour) {
            wbColor_ = {colour.x, colour.y, colour.z};
            shrLog("Color picked is %f, %f, %f\n", wbColor_[0], wbColor_[1], wbColor_[2]);
            solveWhiteBalance();
        },
        this);
}

CameraSettingsPanel::~CameraSettingsPanel() {
    wbColorPoll_->stop();
    // The controls go with the widget base, after this part: their last signals must not reach it.
    for (const Pair& pair : pairs_) {
        QObject::disconnect(pair.text, nullptr, this, nullptr);
        pair.slider->setAction(nullptr);
    }
}

void CameraSettingsPanel::awakeFromNib() {
    setFalseColorType(kExposureFalseColor);
    setFalseColorIndex(0);
    fillPopup(fcExposureSelection, camera_settings_tables::kExposureFalseColorItems);
    fillPopup(fcWhiteBalanceSelection, camera_settings_tables::kWhiteBalanceFalseColorItems);
    setOutputTx(false);
    setOutputTxIdx(0);
    setSliderCells();
    for (const Pair& pair : pairs_) sliderPairChanged(pair.slider);
    addTrackingForButton(resetExposure);
    addTrackingForButton(resetTemp);
    addTrackingForButton(resetTint);
    // The picker bitmap of the global record; a drawn dropper where the process has none.
    colorPickerImg_ = rawWindowImage(rawColorPicker);
    if (colorPickerImg_.isNull()) colorPickerImg_ = hslColorPickerImage();
    wbColorPicker->setIcon(QPixmap::fromImage(colorPickerImg_));
    wbColorPicker->setIconSize(wbColorPicker->size());
    auto* opacity = new QGraphicsOpacityEffect(wbColorPicker);
    opacity->setOpacity(0.7);
    wbColorPicker->setGraphicsEffect(opacity);
}

void CameraSettingsPanel::setSliderCells() {
    setSlider(exposureSlider, 0, 0.0);
    setSlider(temperatureSlider, 1, 0.0);
    setSlider(tintSlider, 2, 0.0);
}

// --- values from the host ---

void CameraSettingsPanel::setExposure(double value) {
    exposure_ = value;
    setControlPair(value, exposureText, exposureSlider, 2);
}

void CameraSettingsPanel::setTemperature(double value) {
    temperature_ = value;
    setControlPair(value, temperatureText, temperatureSlider, 0);
}

void CameraSettingsPanel::setTint(double value) {
    tint_ = value;
    setControlPair(value, tintText, tintSlider, 0);
}

void CameraSettingsPanel::setOutputTx(bool on) {
    outputTx_ = on;
    outputTxEnable->setChecked(on);
    setNeedsDisplay();
}

void CameraSettingsPanel::setOutputTxIdx(int index) {
    outputTxIdx_ = index;
    if (const char* label = camera_settings_tables::output_transform_label(index)) outputTxText->setText(label);
}

void CameraSettingsPanel::setFalseColorType(int type) {
    falseColorType_ = type;
    if (type == kWhiteBalanceFalseColor || type == kExposureFalseColor || type == kNoFalseColor) {
        const bool whiteBalance = type == kWhiteBalanceFalseColor;
        const bool exposure = type == kExposureFalseColor;
        fcWhiteBalanceEnable->setChecked(whiteBalance);
        fcExposureEnable->setChecked(exposure);
        fcWhiteBalanceSelection->setEnabled(whiteBalance);
        fcExposureSelection->setEnabled(exposure);
    }
    setNeedsDisplay();
}

void CameraSettingsPanel::setFalseColorIndex(int index) {
    falseColorIndex_ = index;
    int type = 0;
    int item = 0;
    if (camera_settings_tables::popup_item_of_false_color(index, type, item)) {
        // Only an item the popup holds is selected; the current selection stays otherwise.
        QComboBox* popup = type == kExposureFalseColor ? static_cast<QComboBox*>(fcExposureSelection)
                                                       : static_cast<QComboBox*>(fcWhiteBalanceSelection);
        if (item < popup->count()) popup->setCurrentIndex(item);
    }
    setNeedsDisplay();
}

// --- user edits ---

const CameraSettingsPanel::Pair* CameraSettingsPanel::pairOf(QObject* sender) const {
    for (const Pair& pair : pairs_)
        if (sender != nullptr && (sender == pair.text || sender == pair.slider)) return &pair;
    return nullptr;
}

void CameraSettingsPanel::report(const Pair& pair, double value) {
    if (pair.slider == exposureSlider) {
        exposure_ = value;
        if (owner_ != nullptr) owner_->exposureChanged(value);
    } else if (pair.slider == temperatureSlider) {
        temperature_ = value;
        if (owner_ != nullptr) owner_->temperatureChanged(value);
    } else {
        tint_ = value;
        if (owner_ != nullptr) owner_->tintChanged(value);
    }
}

void CameraSettingsPanel::sliderPairChanged(QObject* sender) {
    const Pair* pair = pairOf(sender);
    if (pair != nullptr && sender == pair->slider) {
        if (ui::currentEventType() == ui::leftMouseDown)
            startWindowUndoGroup(pair->undoGroup);
        else if (ui::currentEventType() == ui::leftMouseUp)
            endWindowUndoGroup(pair->undoGroup);
    }
    if (pair == nullptr || !syncControlPairs(sender, pair->text, pair->slider, pair->precision)) return;
    report(*pair, pair->slider->doubleValue());
}

void CameraSettingsPanel::resetExposureClicked() {
    setExposure(0.0);
    if (owner_ != nullptr) owner_->exposureChanged(0.0);
}

void CameraSettingsPanel::resetTemperatureClicked() {
    setTemperature(0.0);
    if (owner_ != nullptr) owner_->temperatureChanged(0.0);
}

void CameraSettingsPanel::resetTintClicked() {
    setTint(0.0);
    if (owner_ != nullptr) owner_->tintChanged(0.0);
}

void CameraSettingsPanel::outputTxChanged() {
    outputTx_ = outputTxEnable->isChecked();
    if (owner_ != nullptr) owner_->outputTxChanged(outputTx_);
}

int CameraSettingsPanel::getFalseColorOfType(int type, int item) {
    return camera_settings_tables::false_color_of_type(type, item);
}

void CameraSettingsPanel::falseColorTypeChanged(QObject* sender) {
    QCheckBox* box = sender == fcExposureEnable       ? fcExposureEnable
                     : sender == fcWhiteBalanceEnable ? fcWhiteBalanceEnable
                                                      : nullptr;
    if (box == nullptr) return;
    const bool whiteBalance = box == fcWhiteBalanceEnable;
    QComboBox* ownPopup =
        whiteBalance ? static_cast<QComboBox*>(fcWhiteBalanceSelection) : static_cast<QComboBox*>(fcExposureSelection);
    if (box->isChecked()) {
        QComboBox* otherPopup = whiteBalance ? static_cast<QComboBox*>(fcExposureSelection)
                                             : static_cast<QComboBox*>(fcWhiteBalanceSelection);
        QCheckBox* otherBox = whiteBalance ? fcExposureEnable : fcWhiteBalanceEnable;
        const int type = whiteBalance ? kWhiteBalanceFalseColor : kExposureFalseColor;
        otherPopup->setEnabled(false);
        ownPopup->setEnabled(true);
        falseColorType_ = type;
        otherBox->setChecked(false);
        falseColorIndex_ = getFalseColorOfType(type, ownPopup->currentIndex());
        if (owner_ != nullptr) {
            owner_->falseColorIndexChanged(falseColorIndex_);
            owner_->falseColorTypeChanged(type);
        }
    } else {
        falseColorType_ = kNoFalseColor;
        ownPopup->setEnabled(false);
        if (owner_ != nullptr) owner_->falseColorTypeChanged(kNoFalseColor);
    }
    setNeedsDisplay();
}

void CameraSettingsPanel::falseColorIndexChanged(QObject* sender) {
    QComboBox* popup = nullptr;
    if (falseColorType_ == kExposureFalseColor && sender == fcExposureSelection)
        popup = fcExposureSelection;
    else if (falseColorType_ == kWhiteBalanceFalseColor && sender == fcWhiteBalanceSelection)
        popup = fcWhiteBalanceSelection;
    if (popup == nullptr) return;
    const int item = popup->currentIndex();
    if (item >= 0 && item <= 2) falseColorIndex_ = getFalseColorOfType(falseColorType_, item);
    if (owner_ != nullptr) owner_->falseColorIndexChanged(falseColorIndex_);
}

// --- the white-balance picker ---

double CameraSettingsPanel::systemUptime() { return ColorPickPoll::systemUptime(); }

bool CameraSettingsPanel::isPolling() const { return wbColorPoll_->running(); }

double CameraSettingsPanel::wbColorTimerStartTime() const { return wbColorPoll_->startTime(); }

void CameraSettingsPanel::doColorPick() {
    wbColorPoll_->stop();
    pick_file::removePickFile(pick_file::Kind::source);
    wbColorPoll_->start();
}

void CameraSettingsPanel::wbColorPicked() { wbColorPoll_->tick(); }

bool CameraSettingsPanel::getWBColor(double now) {
    math::vector3<float> colour{0.0f, 0.0f, 0.0f};
    if (!wbColorPoll_->read(now, colour)) return false;
    wbColor_ = {colour.x, colour.y, colour.z};
    return true;
}

void CameraSettingsPanel::solveWhiteBalance() {
    GlobalData* record = windowGlobalRecord();
    if (record == nullptr || record->dataManager == nullptr || owner_ == nullptr) return;
    const int src = owner_->getSrcCameraProfileID();
    const int tgt = owner_->getTgtCameraProfileID();
    if (!isCamera(record, src)) return;

    std::unique_ptr<CheckedOutPack> sourcePack;
    std::unique_ptr<CheckedOutPack> targetPack;
    {
        PthreadLockGuard lock(record->renderLock);
        sourcePack = std::make_unique<CheckedOutPack>(record, static_cast<unsigned>(src));
        if (isCamera(record, tgt)) targetPack = std::make_unique<CheckedOutPack>(record, static_cast<unsigned>(tgt));
    }

    // A target camera that is chosen decides, even when its pack did not load.
    const camerapack::pack* pack = tgt >= 2 ? (targetPack ? targetPack->get() : nullptr) : sourcePack->get();
    if (pack != nullptr) {
        const colorscience::gamut::type gamut =
            white_balance_picker::picker_gamut(pack->gamut(), outputTx_, outputTxIdx_);
        const math::vector3<float> linear{pack->cv_to_lin()(wbColor_[0]).y, pack->cv_to_lin()(wbColor_[1]).y,
                                          pack->cv_to_lin()(wbColor_[2]).y};
        const auto solved = white_balance_picker::solve_temperature_tint(gamut, static_cast<float>(temperature_),
                                                                         static_cast<float>(tint_), linear);
        if (solved) {
            setTemperature(solved->temperature);
            setTint(solved->tint);
            owner_->temperatureChanged(temperature_);
            owner_->tintChanged(tint_);
        }
    }
    // The packs are checked in (under the render lock) as they go.
    targetPack.reset();
    sourcePack.reset();
    setNeedsDisplay();
}

// --- drawing ---

void CameraSettingsPanel::paintEvent(QPaintEvent* event) {
    // The sliders may wake after the panel and take their default scheme; the panel's win.
    setSliderCells();
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.7f));
        pen.setWidthF(1.0);
        painter.setPen(pen);
        const QRectF picker = ui::frame(wbColorPicker);
        const QRectF temp = ui::frame(temperatureText);
        const QRectF tint = ui::frame(tintText);
        const double middleX = picker.center().x();
        auto line = [&](QPointF a, QPointF b) { painter.drawLine(toQt(a), toQt(b)); };
        const QPointF tempStart(temp.right() + 1.0, temp.center().y());
        line(tempStart, QPointF(middleX, tempStart.y()));
        line(QPointF(middleX, tempStart.y()), QPointF(middleX, picker.y() + picker.height()));
        const QPointF tintStart(tint.right() + 1.0, tint.center().y() - 1.0);
        line(tintStart, QPointF(middleX, tintStart.y()));
        line(QPointF(middleX, tintStart.y()), QPointF(middleX, picker.y()));
    }
    PanelBase::paintEvent(event);
}
