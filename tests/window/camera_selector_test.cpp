// The camera selector, its panel with the download button, and the camera advanced panel.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QTest>
#include <filesystem>

#include "camera_profiles/camera_list.h"
#include "global_record/global_data.h"
#include "tests/support/temp_dir.h"
#include "tests/window/curve_views_environment.h"
#include "tests/window/geometry/sample_camera_list.h"
#include "tests/window/qt_test_environment.h"
#include "window/black_popup_button_cell.h"
#include "window/camera_advanced_panel.h"
#include "window/camera_selector_panel.h"
#include "window/orange_button.h"

namespace {

using curvetest::events;

// Fills the record shared by the tests with a parsed camera list and a folder of packs, then wires
// a panel to an owner that logs its reports. TearDown must undo all of it, because the record
// outlives each test.
class CameraSelection : public testing::Test {
protected:
    void SetUp() override {
        GlobalData* record = curvetest::record();
        hvtest::write_file(dir.file("list.xml"), curvetest::kSampleCameraList);
        record->cameraRecords = new CameraRecordList();
        record->cameraMap = new CameraIDMap();
        record->cameraIDs = new CameraIDList();
        ASSERT_EQ(
            ParseCameras(dir.file("list.xml").c_str(), record->cameraRecords, record->cameraMap, record->cameraIDs), 0);
        // Packs present: 12, 20 and 30; missing: 13 and 9.
        std::snprintf(record->profilesDir, sizeof record->profilesDir, "%s", dir.path().c_str());
        // A pack is looked for at folder/name/name.pack, for example p12/p12.pack. The content is
        // just the word "pack", so these tests depend on the file being there and not on its being
        // readable as a pack.
        for (const char* pack : {"p12", "p20", "p30"}) {
            std::filesystem::create_directory(dir.path() / pack);
            hvtest::write_file((dir.path() / pack / (std::string(pack) + ".pack")).string(), "pack");
        }
        // Kept for TearDown: a lookup that inserts an unknown id into the map instead of only
        // searching would make it grow.
        mapSize = record->cameraMap->size();
        ui::awakeFromNib(&panel);
        panel.setOwner(&owner);
        // Drops whatever the set-up reported, so each test sees only the events it causes.
        curvetest::clearEvents();
    }
    void TearDown() override {
        GlobalData* record = curvetest::record();
        EXPECT_EQ(record->cameraMap->size(), mapSize);  // nothing was inserted
        // The parsed contents are released while the containers still exist. The pointers are then
        // cleared so that the shared record does not keep addresses of deleted objects.
        CleanupCameras(record->cameraRecords, record->cameraMap, record->cameraIDs);
        delete record->cameraRecords;
        delete record->cameraMap;
        delete record->cameraIDs;
        record->cameraRecords = nullptr;
        record->cameraMap = nullptr;
        record->cameraIDs = nullptr;
    }

    static QStringList items(QComboBox* popup) {
        QStringList titles;
        for (int i = 0; i < popup->count(); ++i) titles << popup->itemText(i);
        return titles;
    }
    // The user picks item `index` of a popup.
    static void pick(QComboBox* popup, int index) {
        // Setting the index in code does not emit activated, which Qt sends only for a user's
        // choice, so it is emitted by hand. This also lets a test pick the item that is already
        // current.
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }

    hvtest::TempDir dir;
    std::size_t mapSize = 0;
    CameraSelectorPanel panel;
    // These pointers are read from panel when the fixture is built, so they must be declared after
    // it.
    CameraSelector* source = panel.srcCameraSelectBox;
    CameraSelector* target = panel.tgtCameraSelectBox;
    curvetest::RecordingOwner owner;
};

TEST_F(CameraSelection, ShowingAnIdFillsThePopupsAndNoCameraLeavesThemEmpty) {
    // An id without a camera is still kept and returned; only the popups stay empty.
    panel.setSrcProfileID(1);
    EXPECT_EQ(source->profileID(), 1);
    EXPECT_EQ(source->makePopup->count(), 0);
    EXPECT_EQ(source->profilePopup->count(), 0);

    panel.setSrcProfileID(20);
    EXPECT_EQ(items(source->makePopup), (QStringList{"Sany", "Caméra Größe"}));
    EXPECT_EQ(source->make(), "Sany");
    EXPECT_EQ(source->model(), "A7");
    EXPECT_EQ(source->profile(), "S-Log3");
    EXPECT_TRUE(events().empty());  // host pushes report nothing

    // A title that no item has leaves the selection alone.
    source->setModel("No Such Model");
    EXPECT_EQ(source->model(), "A7");
}

TEST_F(CameraSelection, PickingAManufacturerReportsItsFirstProfileOnce) {
    panel.setSrcProfileID(20);
    // One pick moves three popups: the new manufacturer brings its first model and that model's
    // first profile, id 30. It must still give a single report and not one for each popup that
    // changed.
    pick(source->makePopup, 1);
    EXPECT_EQ(source->model(), "Módel ünd");
    EXPECT_EQ(source->profile(), "Lög");
    EXPECT_EQ(source->profileID(), 30);
    EXPECT_EQ(events(), (std::vector<std::string>{"src 30", "resizeUI"}));
    EXPECT_FALSE(panel.downloadButtonVisible());

    // Back through the non-ASCII names to the record.
    curvetest::clearEvents();
    // The item is already selected, yet the pick is reported again with id 30, so the id must be
    // found from the accented names shown in the popups.
    pick(source->profilePopup, 0);
    EXPECT_EQ(events().front(), "src 30");
}

TEST_F(CameraSelection, SameNamesGiveTheLowerIdAndAMissingPackShowsTheButton) {
    panel.setTgtProfileID(20);
    pick(target->profilePopup, 1);  // "S-Log3" again: ids 20 and 9 share the names
    // The popup offers both profiles under one title, and the names alone cannot tell 20 from 9.
    // The lower id is the answer, and its pack is one of the missing ones.
    EXPECT_EQ(target->profileID(), 9);
    EXPECT_EQ(events(), (std::vector<std::string>{"tgt 9", "resizeUI"}));
    EXPECT_TRUE(panel.downloadButtonVisible());
    // The row with the button adds 36 to the panel's usual height of 192.
    EXPECT_EQ(panel.height(), 228);
    EXPECT_TRUE(panel.downloadButton->isEnabled());

    // Only the profile just picked decides: a source with its pack hides the button.
    curvetest::clearEvents();
    // Pushing id 13 from the host reports nothing, so the only events below come from the pick.
    // The target still shows id 9 without its pack, yet the button goes away.
    panel.setSrcProfileID(13);
    pick(source->modelPopup, 0);
    EXPECT_EQ(source->profileID(), 12);
    EXPECT_EQ(events(), (std::vector<std::string>{"src 12", "resizeUI"}));
    EXPECT_FALSE(panel.downloadButtonVisible());
    EXPECT_EQ(panel.height(), 192);
    // The panel was never shown, so isVisible would be false in any case. isVisibleTo tells
    // whether the box itself is hidden within its panel.
    EXPECT_FALSE(panel.downloadButtonBox->isVisibleTo(&panel));
}

TEST_F(CameraSelection, PictureShowsThePopupsAndTheButtonOnlyWhileNeeded) {
    panel.setSrcProfileID(12);
    // Id 13 has no pack, but an id set by the host does not bring up the button; the height of 192
    // below confirms it.
    panel.setTgtProfileID(13);
    curvetest::showAndWait(panel);
    QImage image = testenv::grabbed(panel);
    ASSERT_EQ(image.height(), 192);
    // Each popup is a near-black box: probe inside the fill, left of its right-aligned title.
    for (const CameraSelector* selector : {source, target}) {
        for (const QComboBox* popup : {selector->makePopup, selector->modelPopup, selector->profilePopup}) {
            const QPoint inside = popup->mapTo(&panel, QPoint(4, popup->height() / 2));
            EXPECT_TRUE(testenv::near(image, inside.x(), inside.y(), 0x111111, 2));
        }
    }
    panel.setDownloadButtonState(true);
    image = testenv::grabbed(panel);
    ASSERT_EQ(image.height(), 228);
    // The orange button below the two selectors.
    const QPoint button = panel.downloadButton->mapTo(&panel, QPoint(10, 8));
    // Strong red with little blue tells the orange button from the dark panel without fixing an
    // exact shade.
    EXPECT_GT(qRed(image.pixel(button)), 150);
    EXPECT_LT(qBlue(image.pixel(button)), 60);
}

TEST_F(CameraSelection, DownloadWithEveryPackPresentAsksForNothing) {
    panel.setSrcProfileID(12);
    panel.setTgtProfileID(20);
    // Forced on, because with both packs present nothing else would show the button to click.
    panel.setDownloadButtonState(true);
    curvetest::showAndWait(panel);
    curvetest::clearEvents();
    QTest::mouseClick(panel.downloadButton, Qt::LeftButton);
    // Both present: 0 and 0 go to the downloader, which hides the button at once.
    EXPECT_EQ(events(), (std::vector<std::string>{"downloadButton 0"}));
}

TEST(CameraAdvanced, ChoicesActAsAPairAndSwitchesShowTheInverseOfTheirFlags) {
    curvetest::record();
    CameraAdvancedPanel panel;
    curvetest::RecordingOwner owner;
    ui::awakeFromNib(&panel);
    panel.setOwner(&owner);
    curvetest::showAndWait(panel);
    curvetest::clearEvents();
    // Camera matching is on at first, so the CST choice is off. The range switch is unchecked
    // although its flag is set, since it shows the opposite of the flag.
    EXPECT_FALSE(panel.usingCST());
    EXPECT_TRUE(panel.hv_BTN->isChecked());
    EXPECT_FALSE(panel.srcRange_SW->isChecked());

    QTest::mouseClick(panel.hv_BTN, Qt::LeftButton, {}, QPoint(8, 11));  // camera matching off: CST on
    EXPECT_TRUE(panel.cst_BTN->isChecked());
    EXPECT_TRUE(panel.usingCST());
    QTest::mouseClick(panel.cst_BTN, Qt::LeftButton, {}, QPoint(8, 11));  // CST off: camera matching on
    EXPECT_TRUE(panel.hv_BTN->isChecked());
    EXPECT_FALSE(panel.usingCST());
    // Each click changes both boxes but gives one report, so the box that follows its partner does
    // not report a second time.
    EXPECT_EQ(events(), (std::vector<std::string>{"cst 1", "cst 0"}));

    curvetest::clearEvents();
    panel.setSrcRange(true);
    EXPECT_FALSE(panel.srcRange_SW->isChecked());
    // Checking the switch clears the flag, hence "srcRange 0" in the events.
    QTest::mouseClick(panel.srcRange_SW, Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_FALSE(panel.srcRange());
    // Set from code, the pair still moves together but nothing is reported, which is why the list
    // below holds only the range event.
    panel.setUsingCST(true);
    EXPECT_TRUE(panel.cst_BTN->isChecked());
    EXPECT_FALSE(panel.hv_BTN->isChecked());
    EXPECT_EQ(events(), (std::vector<std::string>{"srcRange 0"}));
}

}  // namespace
