#pragma once

// The owner protocols through which each panel reports the user's edits to the window controller.
// Panels never write the host themselves. The handlers are declared with the panels that call them.
class HDRPanelOwner {
public:
    virtual ~HDRPanelOwner() = default;
};

class CameraSelectionOwner {
public:
    virtual ~CameraSelectionOwner() = default;
};

class CameraAdvancedOwner {
public:
    virtual ~CameraAdvancedOwner() = default;
};

class CameraSettingsOwner {
public:
    virtual ~CameraSettingsOwner() = default;
};

class ColorCorrectionOwner {
public:
    virtual ~ColorCorrectionOwner() = default;
};

class HSLCurvesOwner {
public:
    virtual ~HSLCurvesOwner() = default;
};

class CurvesOwner {
public:
    virtual ~CurvesOwner() = default;
};

class LevelsOwner {
public:
    virtual ~LevelsOwner() = default;
};
