/*
 * Checks the make, model and profile menus and the look-ups by name and id against a small camera
 * list parsed from a temporary file. SetUp fills the record list, the map and the id list in one
 * parse, and TearDown hands the same three to CleanupCameras. The menus are built from the record
 * list, while profileIdFor and findRecord search the map, so the two routes can give different ids
 * when a name occurs twice.
 */
#include <gtest/gtest.h>

#include "camera_profiles/camera_list.h"
#include "tests/support/temp_dir.h"
#include "tests/window/geometry/sample_camera_list.h"
#include "window/geometry/camera_menu.h"

namespace {

using namespace camera_menu;

class CameraMenu : public testing::Test {
protected:
    void SetUp() override {
        hvtest::write_file(dir.file("list.xml"), curvetest::kSampleCameraList);
        ASSERT_EQ(ParseCameras(dir.file("list.xml").c_str(), &records, &map, &ids), 0);
        mapSize = map.size();
    }
    // GoogleTest runs this even after a fatal failure in SetUp, when mapSize still holds its
    // initial 0.
    void TearDown() override {
        EXPECT_EQ(map.size(), mapSize);  // look-ups never insert
        CleanupCameras(&records, &map, &ids);
    }
    hvtest::TempDir dir;
    CameraRecordList records;
    CameraIDMap map;
    CameraIDList ids;
    std::size_t mapSize = 0;
};

TEST_F(CameraMenu, ShowingAnIdSelectsItsPath) {
    const Menus menus = menusForProfile(records, 20);
    EXPECT_EQ(menus.make.names, (std::vector<std::string>{"Sany", "Caméra Größe"}));
    EXPECT_EQ(menus.make.selected, 0);
    EXPECT_EQ(menus.model.names, (std::vector<std::string>{"FX9", "A7"}));
    EXPECT_EQ(menus.model.selected, 1);
    EXPECT_EQ(menus.profile.names, (std::vector<std::string>{"S-Log3", "S-Log3"}));
    // Both A7 profiles have the same name, so only the position tells them apart: id 20 is the
    // first.
    EXPECT_EQ(menus.profile.selected, 0);

    for (int none : {0, 1, 99}) {
        const Menus empty = menusForProfile(records, none);
        EXPECT_TRUE(empty.make.names.empty() && empty.model.names.empty() && empty.profile.names.empty());
        EXPECT_EQ(empty.make.selected, -1);
    }
}

TEST_F(CameraMenu, CascadesStartAtTheFirstItem) {
    const auto models = modelsOf(records, "Sany");
    ASSERT_TRUE(models);
    EXPECT_EQ(models->model.names.size(), 2u);
    EXPECT_EQ(models->model.selected, 0);
    EXPECT_EQ(models->profile.names, (std::vector<std::string>{"S-Log3", "Rec.709"}));
    EXPECT_EQ(models->profileID, 12);

    const auto profiles = profilesOf(records, "Sany", "A7");
    ASSERT_TRUE(profiles);
    // The cascade takes the first profile in list order, 20, although the same names looked up in
    // the map give 9.
    EXPECT_EQ(profiles->profileID, 20);
    EXPECT_FALSE(modelsOf(records, "Nobody"));
    EXPECT_FALSE(profilesOf(records, "Sany", "Nothing"));
}

TEST_F(CameraMenu, NonAsciiNamesLeadBackToTheirRecord) {
    const auto models = modelsOf(records, "Caméra Größe");
    ASSERT_TRUE(models);
    EXPECT_EQ(models->profileID, 30);
    EXPECT_EQ(profileIdFor(map, "Caméra Größe", "Módel ünd", "Lög"), 30);
    EXPECT_EQ(menusForProfile(records, 30).make.selected, 1);
}

TEST_F(CameraMenu, SameNamesGiveTheLowerId) {
    EXPECT_EQ(profileIdFor(map, "Sany", "A7", "S-Log3"), 9);
    // Of the two Sany models only the FX9 has Rec.709, so a profile name found under another model
    // is no match.
    EXPECT_FALSE(profileIdFor(map, "Sany", "A7", "Rec.709"));
    EXPECT_EQ(findRecord(&map, 13)->id, 13);
    EXPECT_EQ(findRecord(&map, 14), nullptr);
    EXPECT_EQ(findRecord(nullptr, 13), nullptr);
}

}  // namespace
