#pragma once
#include "state_record/grading_values.h"
#include "window/geometry/curve_points.h"

// The owner protocols through which each panel reports the user's edits to the window controller.
// Panels never write the host themselves. The window controller implements every one.
class HDRPanelOwner {
public:
    virtual ~HDRPanelOwner() = default;
    virtual void projectColorSpaceChanged(int /*value*/) {}
};

class CameraSelectionOwner {
public:
    virtual ~CameraSelectionOwner() = default;
    virtual void srcProfileChanged(int /*profileID*/) {}
    virtual void tgtProfileChanged(int /*profileID*/) {}
    // The camera selector panel changed its height: the window stacks its panels again.
    virtual void resizeUI() {}
};

class CameraAdvancedOwner {
public:
    virtual ~CameraAdvancedOwner() = default;
    // A range flag is true for full-range code values.
    virtual void srcRangeChanged(bool /*fullRange*/) {}
    virtual void tgtRangeChanged(bool /*fullRange*/) {}
    virtual void cstChanged(bool /*usingCST*/) {}
};

class CameraSettingsOwner {
public:
    virtual ~CameraSettingsOwner() = default;
    virtual void exposureChanged(double /*value*/) {}
    virtual void temperatureChanged(double /*value*/) {}
    virtual void tintChanged(double /*value*/) {}
    virtual void outputTxChanged(bool /*on*/) {}
    virtual void falseColorTypeChanged(int /*type*/) {}
    virtual void falseColorIndexChanged(int /*index*/) {}
    // The chosen cameras' profile ids (below 2: none) and range switches.
    virtual int getSrcCameraProfileID() { return 0; }
    virtual int getTgtCameraProfileID() { return 0; }
    virtual int getSrcCameraRange() { return 0; }
    virtual int getTgtCameraRange() { return 0; }
};

class ColorCorrectionOwner {
public:
    virtual ~ColorCorrectionOwner() = default;
    virtual void colorSaturationChanged(double /*value*/) {}
    virtual void ballsChanged(ColorBallInfo* /*info*/) {}
    virtual void lggChanged(LGGInfo* /*info*/) {}
};

class HSLCurvesOwner {
public:
    virtual ~HSLCurvesOwner() = default;
    // The whole point list (x, stored y) of the curve of `mode`: 0 hue, 1 saturation, 2 lightness.
    virtual void hslCurvePointsChanged(const CurvePointList& /*points*/, int /*mode*/) {}
};

class CurvesOwner {
public:
    virtual ~CurvesOwner() = default;
    // The whole point list of the curve of `mode`: 0 master, 1 red, 2 green, 3 blue.
    virtual void curvePointsChanged(const CurvePointList& /*points*/, int /*mode*/) {}
};

class LevelsOwner {
public:
    virtual ~LevelsOwner() = default;
    virtual void LevelsChanged(LevelsInfo /*levels*/) {}
    // Position 0 white, 1 mid, 2 black.
    virtual void LevelsChanged(LevelsInfo /*levels*/, int /*pos*/) {}
};
