#pragma once
#include "window/panel_base.h"
#include "window/panel_owners.h"

#include <QImage>
#include <array>

class BlackPopupButtonCell;
class ColorPickPoll;
class GradientSliderCell;
class HoverButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Exposure, temperature and tint with their resets, the output transform switch with its label,
// the false-colour switches and popups, and the white-balance picker: a colour picked on screen
// is turned into the temperature and tint that make it neutral. Values from the host arrive
// through the setters, which report nothing; every user edit is reported to the owner.
class CameraSettingsPanel : public PanelBase {
public:
    explicit CameraSettingsPanel(QWidget* parent = nullptr);
    ~CameraSettingsPanel() override;

    // Outlets (made with the panel, as the window's nib lays it out).
    GradientSliderCell* exposureSlider = nullptr;
    GradientSliderCell* temperatureSlider = nullptr;
    GradientSliderCell* tintSlider = nullptr;
    QLineEdit* exposureText = nullptr;
    QLineEdit* temperatureText = nullptr;
    QLineEdit* tintText = nullptr;
    HoverButton* resetExposure = nullptr;
    HoverButton* resetTemp = nullptr;
    HoverButton* resetTint = nullptr;
    QCheckBox* outputTxEnable = nullptr;
    QLabel* outputTxText = nullptr;
    QCheckBox* fcExposureEnable = nullptr;
    QCheckBox* fcWhiteBalanceEnable = nullptr;
    BlackPopupButtonCell* fcExposureSelection = nullptr;
    BlackPopupButtonCell* fcWhiteBalanceSelection = nullptr;
    QPushButton* wbColorPicker = nullptr;

    CameraSettingsOwner* owner() const { return owner_; }
    void setOwner(CameraSettingsOwner* owner) { owner_ = owner; }

    // Values from the host (no report).
    double exposure() const { return exposure_; }
    void setExposure(double value);
    double temperature() const { return temperature_; }
    void setTemperature(double value);
    double tint() const { return tint_; }
    void setTint(double value);
    bool outputTx() const { return outputTx_; }
    void setOutputTx(bool on);
    int outputTxIdx() const { return outputTxIdx_; }
    void setOutputTxIdx(int index);
    int falseColorType() const { return falseColorType_; }
    void setFalseColorType(int type);
    int falseColorIndex() const { return falseColorIndex_; }
    void setFalseColorIndex(int index);

    // Actions.
    void sliderPairChanged(QObject* sender);
    void resetExposureClicked();
    void resetTemperatureClicked();
    void resetTintClicked();
    void outputTxChanged();
    void falseColorTypeChanged(QObject* sender);
    void falseColorIndexChanged(QObject* sender);
    void doColorPick();

    static int getFalseColorOfType(int type, int item);

    // The white-balance pick: one poll tick, one read of the pick file at uptime `now` (seconds),
    // and the solve of temperature and tint from the picked colour.
    void wbColorPicked();
    bool getWBColor(double now);
    void solveWhiteBalance();
    const std::array<float, 3>& wbColor() const { return wbColor_; }
    // The picker button's image (40 x 62), made at wake-up.
    const QImage& colorPickerImg() const { return colorPickerImg_; }
    bool isPolling() const;
    double wbColorTimerStartTime() const;

    void setSliderCells();
    void awakeFromNib() override;

    // The system uptime in seconds, the clock of the pick files.
    static double systemUptime();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Pair {
        QLineEdit* text;
        GradientSliderCell* slider;
        int precision;
        const char* undoGroup;
    };
    const Pair* pairOf(QObject* sender) const;
    void report(const Pair& pair, double value);

    CameraSettingsOwner* owner_ = nullptr;
    double exposure_ = 0.0;
    double temperature_ = 0.0;
    double tint_ = 0.0;
    bool outputTx_ = false;
    int outputTxIdx_ = 0;
    int falseColorType_ = 0;
    int falseColorIndex_ = 0;
    std::array<float, 3> wbColor_{0.0f, 0.0f, 0.0f};
    QImage colorPickerImg_;
    ColorPickPoll* wbColorPoll_ = nullptr;  // the running pick's poll timer and start time
    std::array<Pair, 3> pairs_{};
};
