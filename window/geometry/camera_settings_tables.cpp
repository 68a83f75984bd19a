/*
 * Answers each mapping from a small constant table or switch, with a fixed result for values out
 * of range. The functions that map forth and back are inverses within their ranges, so a change to
 * one needs the same change in its partner.
 */
#include "window/geometry/camera_settings_tables.h"

namespace camera_settings_tables {

int false_color_of_type(int type, int item) {
    static constexpr int exposure[] = {2, 3, 4};
    static constexpr int white_balance[] = {0, 1, 5};
    if (item < 0 || item > 2) return 0;
    if (type == kExposureFalseColor) return exposure[item];
    if (type == kWhiteBalanceFalseColor) return white_balance[item];
    return 0;
}

// Undoes false_color_of_type: index 5 gives type 1 and item 2, which map back to 5. On false, type
// and item keep their values.
bool popup_item_of_false_color(int index, int& type, int& item) {
    static constexpr int types[] = {1, 1, 0, 0, 0, 1};
    static constexpr int items[] = {0, 1, 0, 1, 2, 2};
    if (index < 0 || index > 5) return false;
    type = types[index];
    item = items[index];
    return true;
}

const char* output_transform_label(int project_color_space) {
    static constexpr const char* labels[] = {"Apply Rec.709 transform", "Apply Rec.2100 HLG transform",
                                             "Apply Rec.2100 PQ transform", "Apply Rec.2020 transform"};
    if (project_color_space < 0 || project_color_space > 3) return nullptr;
    return labels[project_color_space];
}

int project_color_space_of_item(int item) {
    switch (item) {
        case 0: return 0;
        case 1: return 3;
        case 2: return 1;
        default: return 2;
    }
}

// Value 3 reaches item 1 through the default, and item 1 gives 3 again.
int item_of_project_color_space(int value) {
    switch (value) {
        case 0: return 0;
        case 1: return 2;
        case 2: return 3;
        default: return 1;
    }
}

}  // namespace camera_settings_tables
