#pragma once
#include "window/panel_owners.h"

// The one controller of the control window: the owner of every panel.
class PopupController : public HDRPanelOwner,
                        public CameraSelectionOwner,
                        public CameraAdvancedOwner,
                        public CameraSettingsOwner,
                        public ColorCorrectionOwner,
                        public HSLCurvesOwner,
                        public CurvesOwner,
                        public LevelsOwner {
public:
    ~PopupController() override = default;
};
