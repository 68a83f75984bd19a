#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// Exposure, white balance with its picker, the output transform and false colours.
class CameraSettingsPanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    CameraSettingsOwner* owner() const { return owner_; }
    void setOwner(CameraSettingsOwner* owner) { owner_ = owner; }

    // The values the panel shows (its views come with the panel's own code).
    double exposure() const { return exposure_; }
    void setExposure(double value) { exposure_ = value; }
    double temperature() const { return temperature_; }
    void setTemperature(double value) { temperature_ = value; }
    double tint() const { return tint_; }
    void setTint(double value) { tint_ = value; }
    bool outputTx() const { return outputTx_; }
    void setOutputTx(bool on) { outputTx_ = on; }
    int outputTxIdx() const { return outputTxIdx_; }
    void setOutputTxIdx(int index) { outputTxIdx_ = index; }
    int falseColorType() const { return falseColorType_; }
    void setFalseColorType(int type) { falseColorType_ = type; }
    int falseColorIndex() const { return falseColorIndex_; }
    void setFalseColorIndex(int index) { falseColorIndex_ = index; }

private:
    double exposure_ = 0.0;
    double temperature_ = 0.0;
    double tint_ = 0.0;
    bool outputTx_ = false;
    int outputTxIdx_ = 0;
    int falseColorType_ = 0;
    int falseColorIndex_ = 0;

private:
    CameraSettingsOwner* owner_ = nullptr;
};
