#pragma once
// Cameras as a user names them on the command line: a profile id of the camera list, or the text
// "Make/Model/Profile" (the manufacturer, the model and the profile name joined by "/", as the
// `cameras` command prints them; profile names may themselves hold "/").

#include <cstdint>
#include <optional>
#include <string>

struct GlobalData;
struct CameraProfileInfo;

// "Make/Model/Profile" of a camera list record.
std::string CameraDisplayName(const CameraProfileInfo& profile);

// The profile id that `text` names: an id of the camera list, an id below 2 for no camera, or the
// display name (exactly, else ignoring case when that names one profile). nullopt (and message)
// for an id or name the list lacks, or a profile whose pack is not installed or does not load as
// the render would load it (the message then names the file and the pack reader's reason).
std::optional<int> ResolveCameraProfile(GlobalData* record, const std::string& text, std::string* message);

// The range switch a camera takes when it is chosen, as the window's camera selector sets it: on
// (full range) when the camera list gives the profile's range as "Full", off for anything else;
// nullopt for an id the list lacks (also no camera).
std::optional<bool> CameraListFullRange(const GlobalData* record, int id);

// One line per profile in camera list order: id, display name, range and the state of its pack:
// "installed", "not installed", or "damaged" when the file is there but does not load.
std::string FormatCameraTable(GlobalData* record);
