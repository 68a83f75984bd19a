#pragma once
// The camera selector's three cascading menus (manufacturer, model, profile) over the camera
// list, without a toolkit. Names are the camera list's own bytes; the view shows each as a title
// but keeps the name beside it, so a name that is not plain ASCII still leads back to its record.
// Every look-up only reads the list and the id map: nothing is ever added to them.

#include <optional>
#include <string>
#include <vector>

#include "global_record/camera_records.h"

namespace camera_menu {

// The items of one menu and the index of the selected one (-1 none).
struct Menu {
    std::vector<std::string> names;
    int selected = -1;
};

struct Menus {
    Menu make;
    Menu model;
    Menu profile;
};

// The menus showing the first profile of the list (in file order) whose record has `id`: every
// manufacturer, that manufacturer's models and that model's profiles, each with the one on the way
// selected. Empty menus when no record has the id (ids 0 and 1 mean no camera).
Menus menusForProfile(const CameraRecordList& records, int id);

// The models of manufacturer `make` and the profiles of its first model, each menu on its first
// item, and the id of that first profile. Nothing (and the menus untouched) when the manufacturer
// is not in the list or has no model with a profile.
struct Cascade {
    Menu model;  // filled by modelsOf only
    Menu profile;
    int profileID = 0;
};
std::optional<Cascade> modelsOf(const CameraRecordList& records, const std::string& make);

// The profiles of model `model` of manufacturer `make`, on the first, and its id.
std::optional<Cascade> profilesOf(const CameraRecordList& records, const std::string& make, const std::string& model);

// The lowest id whose record's manufacturer, model and profile name equal the three names.
std::optional<int> profileIdFor(const CameraIDMap& map, const std::string& make, const std::string& model,
                                const std::string& profile);

// The record of an id, or nullptr; a pure find.
const CameraProfileInfo* findRecord(const CameraIDMap* map, int id);

}  // namespace camera_menu
