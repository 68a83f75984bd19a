#pragma once
// Whether a camera's pack can be used: its file is in the profiles folder and loads as the render
// loads it (read and verified by the pack reader). A command checks the chosen cameras before it
// renders, so a damaged pack is refused instead of the camera match being dropped.

#include <string>

struct GlobalData;

enum class CameraPackState { notInstalled, damaged, installed };

struct CameraPackCheck {
    CameraPackState state = CameraPackState::notInstalled;
    std::string path;    // profilesDir/<pack>/<pack>.pack; empty for an id not in the list
    std::string reason;  // why a damaged pack does not load
};

// Checks the pack of the profile `profileID` of the camera list: not installed when nothing is at
// its path (or the id is not in the list), damaged when what is there is not a regular file or
// the pack reader refuses it, else installed.
CameraPackCheck CheckCameraPack(GlobalData* record, int profileID);
