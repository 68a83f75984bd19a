/*
 * Checks the tables that translate between popup positions and stored setting values, in both
 * directions, and the label that goes with a project colour space. The two directions are tested
 * against each other as round trips that start from a stored value. Input outside the tables gives
 * a fallback value, a false result or a null label, depending on the function.
 */
#include "window/geometry/camera_settings_tables.h"

#include <gtest/gtest.h>

#include <string>

using namespace camera_settings_tables;

TEST(FalseColorTables, ItemsAndIndexes) {
    struct row {
        int type, item, index;
    };
    // Type 0 holds indexes 2 to 4 and type 1 holds 0, 1 and 5; an unknown type or item gives 0.
    const row rows[] = {{0, 0, 2}, {0, 1, 3},  {0, 2, 4}, {1, 0, 0}, {1, 1, 1},
                        {1, 2, 5}, {0, -1, 0}, {1, 3, 0}, {2, 0, 0}, {-1, 1, 0}};
    for (const row& r : rows) EXPECT_EQ(false_color_of_type(r.type, r.item), r.index) << r.type << "/" << r.item;

    // Every index 0..5 shows in the popup it came from, at the item it came from.
    for (int index = 0; index <= 5; ++index) {
        // -9 is no valid type or item, so a value left unwritten would show up.
        int type = -9, item = -9;
        ASSERT_TRUE(popup_item_of_false_color(index, type, item));
        EXPECT_EQ(false_color_of_type(type, item), index);
    }
    int type = -9, item = -9;
    EXPECT_FALSE(popup_item_of_false_color(7, type, item));
    EXPECT_FALSE(popup_item_of_false_color(-1, type, item));
    EXPECT_EQ(type, -9);
}

TEST(ProjectColorSpaceTables, PopupItemsAndValues) {
    const int values[] = {0, 3, 1, 2, 2, 2};  // items 0..3, then 4 and none (-1)
    const int items[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(project_color_space_of_item(items[i]), values[i]);
    EXPECT_EQ(item_of_project_color_space(0), 0);
    EXPECT_EQ(item_of_project_color_space(1), 2);
    EXPECT_EQ(item_of_project_color_space(2), 3);
    EXPECT_EQ(item_of_project_color_space(3), 1);
    EXPECT_EQ(item_of_project_color_space(9), 1);
    // Only this direction is lossless: item 4 gives value 2, which leads back to item 3.
    for (int v = 0; v <= 3; ++v) EXPECT_EQ(project_color_space_of_item(item_of_project_color_space(v)), v);
}

TEST(OutputTransformLabel, ByProjectColorSpace) {
    EXPECT_EQ(std::string(output_transform_label(0)), "Apply Rec.709 transform");
    EXPECT_EQ(std::string(output_transform_label(1)), "Apply Rec.2100 HLG transform");
    EXPECT_EQ(std::string(output_transform_label(2)), "Apply Rec.2100 PQ transform");
    EXPECT_EQ(std::string(output_transform_label(3)), "Apply Rec.2020 transform");
    // Compared as a pointer, since a std::string must not be built from null.
    EXPECT_EQ(output_transform_label(9), nullptr);
    EXPECT_EQ(output_transform_label(-1), nullptr);
}
