#pragma once
// The fixed mappings of the camera settings and project colour space panels: false-colour
// popup items to false-colour indexes and back, the output transform's label, and the project
// colour space popup's items to values and back.

namespace camera_settings_tables {

// False-colour types.
inline constexpr int kNoFalseColor = -1;
inline constexpr int kExposureFalseColor = 0;
inline constexpr int kWhiteBalanceFalseColor = 1;

// The false-colour index of a popup item: type 0 (exposure) items 0, 1, 2 give 2, 3, 4; type 1
// (white balance) items 0, 1, 2 give 0, 1, 5; anything else gives 0.
int false_color_of_type(int type, int item);

// Which popup shows a false-colour index and which of its items: type 0 for the exposure popup,
// 1 for the white-balance popup. False for an index outside 0..5.
bool popup_item_of_false_color(int index, int& type, int& item);

// The label of the output transform switch for a project colour space 0 to 3; nullptr otherwise.
const char* output_transform_label(int project_color_space);

// The project colour space popup: "Rec.709", "Rec.2020", "Rec.2100 HLG", "Rec.2100 PQ".
inline constexpr const char* kProjectColorSpaceItems = "Rec.709|Rec.2020|Rec.2100 HLG|Rec.2100 PQ";
// The value of a popup item: 0, 3, 1 for items 0, 1, 2, and 2 for any other (also none, -1).
int project_color_space_of_item(int item);
// The item that shows a value: 0 for 0, 2 for 1, 3 for 2, 1 for any other.
int item_of_project_color_space(int value);

inline constexpr const char* kExposureFalseColorItems = "Middle Grey|Skin Tone";
inline constexpr const char* kWhiteBalanceFalseColorItems = "Temp|Tint";

}  // namespace camera_settings_tables
