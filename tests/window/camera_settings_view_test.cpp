// The camera settings and project colour space panels: text/slider pairs and their undo groups,
// false-colour switches and popups, and the white-balance picker from pick file to solved
// temperature and tint.
#include "colour_science/colour_tables.h"
#include "colour_science/white_balance.h"
#include "global_record/global_data.h"
#include "global_record/ns_bitmap_image_rep.h"
#include "gpu/data_manager.h"
#include "platform/ui/nib_object.h"
#include "tests/gpu/pack_files.h"
#include "tests/support/temp_dir.h"
#include "tests/window/qt_test_environment.h"
#include "tests/window/window_tools_environment.h"
#include "window/black_popup_button_cell.h"
#include "window/camera_settings_panel.h"
#include "window/geometry/pick_file.h"
#include "window/gradient_slider_cell.h"
#include "window/hdr_panel.h"
#include "window/hover_button.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using wintest::events;

// Builds a log line that the tests compare word for word. %g keeps six significant digits and
// drops trailing zeros, so 4000.0 reads "temperature 4000" and -1.234 stays "exposure -1.234".
// Switches and indexes pass through the same double: true becomes "outputTx 1".
std::string entry(const char* name, double value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %g", name, value);
    return text;
}

// Writes the panel's reports into the same event log as the "start" and "end" lines of the undo
// groups, so a test can check the order between them. Temperature and tint are also kept as
// numbers, because the log text is rounded to six digits and the balance checks need the full
// value.
struct RecordingOwner : CameraSettingsOwner {
    // The picker tests use 1 for "no camera chosen"; the ids they add to the camera map begin at
    // 2.
    int src = 1;
    int tgt = 1;
    double temperature = 0, tint = 0;
    void exposureChanged(double v) override { wintest::log(entry("exposure", v)); }
    void temperatureChanged(double v) override {
        temperature = v;
        wintest::log(entry("temperature", v));
    }
    void tintChanged(double v) override {
        tint = v;
        wintest::log(entry("tint", v));
    }
    void outputTxChanged(bool on) override { wintest::log(entry("outputTx", on)); }
    void falseColorTypeChanged(int type) override { wintest::log(entry("type", type)); }
    void falseColorIndexChanged(int index) override { wintest::log(entry("index", index)); }
    int getSrcCameraProfileID() override { return src; }
    int getTgtCameraProfileID() override { return tgt; }
};

struct HDROwner : HDRPanelOwner {
    void projectColorSpaceChanged(int value) override { wintest::log(entry("project", value)); }
};

// Puts both panels on one host window, wired to owners that log their reports. The log is shared
// with code outside the fixture, so a test that compares the whole log depends on the clear at the
// end of SetUp.
class CameraSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(wintest::record(), nullptr);
        host.resize(438, 300);
        panel = new CameraSettingsPanel(&host);
        panel->setGeometry(0, 0, 438, 236);
        hdr = new HDRPanel(&host);
        hdr->setGeometry(0, 240, 438, 56);
        // The owners are attached after the panels are awake, and the log is cleared last, so
        // nothing logged while the window is set up and shown can reach a test's expected list.
        ui::awakeFromNib(&host);
        panel->setOwner(&owner);
        hdr->setOwner(&hdrOwner);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        events().clear();
    }

    // Drags the knob by dx pixels. The press point is taken from the slider's present value, so it
    // lands on the knob wherever an earlier step left it. The release is at the same place as the
    // second move: with dx = 40 the moves go to +20 and +40 and the button comes up at +40, which
    // is why the last value repeats.
    void drag(GradientSliderCell* slider, int dx) {
        const QRectF knob = slider->knobRectForValue(slider->doubleValue());
        const QPoint grab(int(knob.center().x()), int(knob.center().y()));
        QTest::mousePress(slider, Qt::LeftButton, {}, grab);
        QTest::mouseMove(slider, grab + QPoint(dx / 2, 0));
        QTest::mouseMove(slider, grab + QPoint(dx, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, grab + QPoint(dx, 0));
    }
    // Setting the text from code does not count as a finished edit in QLineEdit, so the panel's
    // handler is called directly with the field.
    void type(QLineEdit* field, const char* text) {
        field->setText(text);
        panel->sliderPairChanged(field);
    }

    // Members are destroyed in reverse order: host goes first and deletes its child panels while
    // the owners still exist. Declaring host above the owners would leave the panels with dangling
    // owner pointers during their destruction.
    RecordingOwner owner;  // both outlive the panels
    HDROwner hdrOwner;
    QWidget host;
    // Owned by host through Qt's parent and child relation; the fixture must not delete these two.
    CameraSettingsPanel* panel = nullptr;
    HDRPanel* hdr = nullptr;
};

TEST_F(CameraSettings, ASliderDragIsOneGroupNamedForItsControl) {
    struct Case {
        GradientSliderCell* slider;
        const char* group;
    };
    for (const Case& c : {Case{panel->temperatureSlider, "Temperature"}, Case{panel->tintSlider, "Tint"},
                          Case{panel->exposureSlider, "Exposure"}}) {
        // Cleared on each pass, because the checks below look at the first and last entries of the
        // log and expect exactly one group in it.
        events().clear();
        drag(c.slider, 40);
        EXPECT_EQ(wintest::eventsStartingWith("start"), std::vector<std::string>{std::string("start ") + c.group});
        EXPECT_EQ(wintest::eventsStartingWith("end"), std::vector<std::string>{std::string("end ") + c.group});
        // Down, each move and the up report the value; the up closes the group first and then
        // repeats the value the last move sent, so it changes no parameter outside the group.
        const std::vector<std::string>& e = events();
        // Guards the indexing from the end below. A drag gives start, three values for the press
        // and the two moves, end, and one value for the release: with six entries, e[4] is the end
        // line and e[5] must equal e[3].
        ASSERT_GE(e.size(), 5u);
        EXPECT_EQ(e.front(), std::string("start ") + c.group);
        EXPECT_EQ(e[e.size() - 2], std::string("end ") + c.group);
        EXPECT_EQ(e.back(), e[e.size() - 3]);
    }
    EXPECT_GT(owner.temperature, 0.0);
    // The field shows the slider's value as a whole number, so the expected text is built with the
    // same rounding instead of a literal.
    EXPECT_EQ(panel->temperatureText->text(), QString::asprintf("%1.0f", panel->temperatureSlider->doubleValue()));
}

// Follows typed text through the panel's handler to the field, the stored value and the report.
// Both ends of a range are touched: 9999 becomes 4000 for the temperature and -250 becomes -100
// for the tint. Comparing the whole log also shows that no start or end line was written.
TEST_F(CameraSettings, TypedValuesAreClampedToTheSliderAndMakeNoGroup) {
    type(panel->temperatureText, "9999");
    EXPECT_EQ(panel->temperatureText->text(), "4000");
    EXPECT_EQ(owner.temperature, 4000.0);
    type(panel->exposureText, "-1.234");
    // Only the display is rounded to two decimals. The report and the stored exposure keep -1.234,
    // so reading the value back from the text would lose precision.
    EXPECT_EQ(panel->exposureText->text(), "-1.23");
    type(panel->tintText, "-250");
    const std::vector<std::string> expected{"temperature 4000", "exposure -1.234", "tint -100"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(panel->exposure(), -1.234);
}

// Separates two silent paths from a reporting one: the setters change values and fields with an
// empty log, while the reset buttons report the new value but open no group.
TEST_F(CameraSettings, ResetsAndHostValuesMakeNoGroup) {
    panel->setTemperature(1234.4);
    panel->setExposure(1.005);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(panel->temperatureText->text(), "1234");
    // 1.005 has no exact binary form, so whether it prints as 1.00 or 1.01 depends on the stored
    // double. Formatting the same number here avoids guessing.
    EXPECT_EQ(panel->exposureText->text(), QString::asprintf("%1.2f", 1.005));
    panel->resetTemp->click();
    panel->resetTint->click();
    panel->resetExposure->click();
    const std::vector<std::string> expected{"temperature 0", "tint 0", "exposure 0"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(panel->temperatureText->text(), "0");
}

// The two switches exclude one another, and the order of the reports matters: switching on sends
// the index before the type. The expected list at the end covers the whole sequence, so a step
// missing from it must have sent nothing.
TEST_F(CameraSettings, FalseColourSwitchesSendIndexThenType) {
    panel->fcWhiteBalanceEnable->click();  // on, popup at "Temp"
    // Selecting from code does not stand for a user's choice here; the handler is called next to
    // make the report.
    panel->fcWhiteBalanceSelection->setCurrentIndex(1);
    panel->falseColorIndexChanged(panel->fcWhiteBalanceSelection);  // "Tint"
    EXPECT_EQ(panel->falseColorIndex(), 1);
    // This choice is kept but not reported, as its switch is off. It shows up in the log as "index
    // 3" when the switch goes on: row 1 of the exposure popup has index 3, because the two popups
    // share one numbering.
    panel->fcExposureSelection->setCurrentIndex(1);  // "Skin Tone", while the exposure popup is off
    panel->falseColorIndexChanged(panel->fcExposureSelection);
    panel->fcExposureEnable->click();  // on: index from the exposure popup, then type 0
    // Switching exposure on clears the white-balance switch and disables its popup without a
    // report of its own; there is no "type -1" between "index 3" and "type 0".
    EXPECT_FALSE(panel->fcWhiteBalanceEnable->isChecked());
    EXPECT_FALSE(panel->fcWhiteBalanceSelection->isEnabled());
    EXPECT_TRUE(panel->fcExposureSelection->isEnabled());
    panel->fcExposureEnable->click();  // off: the type only
    const std::vector<std::string> expected{"index 0", "type 1", "index 1", "index 3", "type 0", "type -1"};
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(panel->falseColorType(), -1);
    EXPECT_FALSE(panel->fcExposureSelection->isEnabled());
}

// Covers values pushed from outside. Whatever number comes in is stored and can be read back, even
// if no control can show it; the controls then keep what they showed before. The log has to stay
// empty until the clicks at the end.
TEST_F(CameraSettings, HostSettersStoreWithoutReporting) {
    panel->setFalseColorType(1);
    EXPECT_TRUE(panel->fcWhiteBalanceEnable->isChecked());
    EXPECT_TRUE(panel->fcWhiteBalanceSelection->isEnabled());
    panel->setFalseColorIndex(1);
    EXPECT_EQ(panel->fcWhiteBalanceSelection->currentIndex(), 1);
    // 7 belongs to neither popup: the getter returns it, while the popup stays at the item chosen
    // by the previous call.
    panel->setFalseColorIndex(7);
    EXPECT_EQ(panel->falseColorIndex(), 7);
    EXPECT_EQ(panel->fcWhiteBalanceSelection->currentIndex(), 1);
    panel->setFalseColorIndex(4);  // an exposure item the popup does not hold: nothing selected anew
    EXPECT_EQ(panel->fcExposureSelection->currentIndex(), 0);
    panel->setFalseColorType(5);  // no control changes
    EXPECT_EQ(panel->falseColorType(), 5);
    EXPECT_TRUE(panel->fcWhiteBalanceEnable->isChecked());

    panel->setOutputTxIdx(2);
    EXPECT_EQ(panel->outputTxText->text(), "Apply Rec.2100 PQ transform");
    // 9 has no label text, so the label keeps the one for 2 although the stored index changes.
    panel->setOutputTxIdx(9);
    EXPECT_EQ(panel->outputTxIdx(), 9);
    EXPECT_EQ(panel->outputTxText->text(), "Apply Rec.2100 PQ transform");
    panel->setOutputTx(true);
    EXPECT_TRUE(panel->outputTxEnable->isChecked());

    hdr->setProjectColorSpaceIdx(3);
    EXPECT_EQ(hdr->projectColorSpaceSelection->currentText(), "Rec.2020");
    EXPECT_EQ(hdr->projectColorSpaceIdx(), 3);
    EXPECT_TRUE(events().empty());

    // setOutputTx(true) above left the box checked without a report, so this click switches it off
    // and gives "outputTx 0".
    panel->outputTxEnable->click();
    // The number sent is not the popup's row: row 2 is reported as "project 1". Code that passes
    // rows straight to the owner would select another colour space.
    hdr->projectColorSpaceSelection->setCurrentIndex(2);
    hdr->projectColorSpaceIndexChanged();
    const std::vector<std::string> expected{"outputTx 0", "project 1"};
    EXPECT_EQ(events(), expected);
}

// Checks the drawn line by its pixels. The frames have y pointing up and the image has y pointing
// down, so the sample height is flipped: with a panel 236 high, a picker top at 100 and a field
// centre at 160, the midpoint 130 becomes row 106.
TEST_F(CameraSettings, ConnectorLinesJoinTheFieldsToThePicker) {
    const QImage picture = testenv::grabbed(*panel);
    const QRectF picker = ui::frame(panel->wbColorPicker);
    const QRectF temp = ui::frame(panel->temperatureText);
    const int x = int(picker.center().x());
    // The vertical part above the picker, in Qt rows (y down).
    const int yAbove = int(panel->height() - (picker.y() + picker.height() + temp.center().y()) / 2);
    EXPECT_GT(testenv::brightness(picture, x, yAbove), 120);
    // Six pixels to the side must be dark, which shows a thin line there and not a light area
    // around it.
    EXPECT_LT(testenv::brightness(picture, x + 6, yAbove), 40);
}

// --- the white-balance picker ---

class WhiteBalancePicker : public CameraSettings {
protected:
    // Adds to the panels what a pick needs: a private pick folder, camera packs on disk and a
    // companion program that can be started.
    void SetUp() override {
        CameraSettings::SetUp();
        // An ASSERT that fails inside the base SetUp returns from that function alone. Without
        // this check the set-up would go on with panels that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        // Sends the pick files of these tests to the temporary folder, so neither a real pick nor
        // another test's file can be read.
        setenv("HUEVISTA_PICK_DIR", temp.path().c_str(), 1);
        record = wintest::record();
        std::filesystem::create_directories(temp.path() / "HVProfiles");
        std::snprintf(record->profilesDir, sizeof record->profilesDir, "%s/HVProfiles", temp.path().c_str());
        // This program starts and ends at once without writing anything. The panel can begin its
        // poll, and the test supplies the pick file itself.
        std::snprintf(record->companionAppPath, sizeof record->companionAppPath, "/bin/true");
        record->cameraMap = &map;
        record->dataManager = new DataManager::DataManager(record);
        // Both packs use the same default curve and differ in gamut: 12 is Rec.709 and 15 is
        // Rec.2020. Camera 4 is in the map but has no pack on disk, which gives a known camera
        // whose pack fails to load.
        addPack(2, "SourceCam", 12);
        addPack(3, "TargetCam", 15);
        addProfileWithoutPack(4, "MissingCam");
    }
    // The record lives on after this fixture, while the map and the profiles die with it. The data
    // manager is deleted first, while the map it was given through the record is still in place,
    // and then the record's pointers are cleared.
    void TearDown() override {
        delete record->dataManager;
        record->dataManager = nullptr;
        record->cameraMap = nullptr;
        record->companionAppPath[0] = '\0';
        unsetenv("HUEVISTA_PICK_DIR");
    }
    // The map holds bare pointers and the profiles vector owns the objects. A growing vector moves
    // the unique_ptrs but not the objects, so the pointers in the map stay valid.
    void addProfileWithoutPack(unsigned id, const std::string& pack) {
        auto profile = std::make_unique<CameraProfileInfo>();
        std::snprintf(profile->pack, sizeof profile->pack, "%s", pack.c_str());
        profile->id = static_cast<std::int32_t>(id);
        // Must come before the move below, which leaves profile empty.
        map[id] = profile.get();
        profiles.push_back(std::move(profile));
    }
    void addPack(unsigned id, const std::string& pack, int gamut) {
        addProfileWithoutPack(id, pack);
        // The pack's name is used twice, for the folder and for the file:
        // HVProfiles/SourceCam/SourceCam.pack.
        const auto folder = temp.path() / "HVProfiles" / pack;
        std::filesystem::create_directories(folder);
        pack_files::Contents contents;
        contents.gamut = gamut;
        pack_files::write((folder / (pack + ".pack")).string(), contents);
    }
    // The linear value of a code value through the test packs' curve.
    static float linear(float cv) { return hvtest::CurveOf(pack_files::Contents{}.cvToLin)(cv).y; }

    // Writes a pick that looks age seconds old. The stamp is taken from the panel's own uptime
    // clock, since the panel compares it with that clock and not with the time of day: age 0.0 is
    // fresh and 5.0 is already stale.
    void writePick(double age, float r, float g, float b) {
        std::string message;
        ASSERT_TRUE(pick_file::writePickFile(pick_file::pickFilePath(pick_file::Kind::source),
                                             {CameraSettingsPanel::systemUptime() - age, {r, g, b}}, message))
            << message;
    }
    bool pickFileExists() const { return std::filesystem::exists(pick_file::pickFilePath(pick_file::Kind::source)); }

    // Starts a pick, leaves a pick file and lets the poll run until it stops.
    void pick(double age, float r, float g, float b) {
        // The start must come before the file is written, because starting a pick deletes a pick
        // file left from before.
        panel->doColorPick();
        ASSERT_TRUE(panel->isPolling());
        writePick(age, r, g, b);
        // Runs the event loop while waiting, so the poll's timer can fire. It returns as soon as
        // the poll stops, whether the pick was used or refused, so callers have to check which of
        // the two happened.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isPolling(), 3000);
    }

    hvtest::TempDir temp;
    GlobalData* record = nullptr;
    CameraIDMap map;
    std::vector<std::unique_ptr<CameraProfileInfo>> profiles;
};

// The chromaticity that a white balance of (temperature, tint) gives a linear colour of a space.
math::vector2<float> balancedChromaticity(int gamut, double temperature, double tint, math::vector3<float> rgb) {
    colorscience::white_balance_model model(gamut);
    model.set_kelvin(float(temperature));
    model.set_tint(float(tint));
    // The result of find is dereferenced unchecked, so gamut must be a colour space that the table
    // holds.
    const auto& toXyz = *colorscience::rgb_to_xyz_matrices().find(gamut);
    // The order counts: the balance matrix works on XYZ, so the colour is converted first. Going
    // to xy at the end drops the brightness, which a white balance need not preserve.
    return math::xyz_to_xy(model.white_balance_matrix() * (toXyz * rgb));
}

// Expects the white balance (temperature, tint) to take a linear colour of a space to that
// space's white.
void ExpectBalancedToWhite(int gamut, double temperature, double tint, math::vector3<float> rgb) {
    const auto got = balancedChromaticity(gamut, temperature, tint, rgb);
    // The row sums of an RGB to XYZ matrix are the matrix applied to (1, 1, 1), which is the XYZ
    // of the space's white.
    const auto white = math::xyz_to_xy(math::row_sums(*colorscience::rgb_to_xyz_matrices().find(gamut)));
    EXPECT_NEAR(got.x, white.x, 2e-4) << "colour space " << gamut;
    EXPECT_NEAR(got.y, white.y, 2e-4) << "colour space " << gamut;
}

TEST_F(WhiteBalancePicker, APickedColourSolvesToTheBalanceThatNeutralisesIt) {
    // The target stays at 1, no camera, so the source pack's colour space is the one that counts.
    owner.src = 2;
    pick(0.0, 0.62f, 0.55f, 0.47f);
    EXPECT_FALSE(pickFileExists());  // a pick is consumed
    // The panel keeps the picked code value as it came; conversion to linear light is part of
    // solving and does not alter it.
    EXPECT_EQ(panel->wbColor()[0], 0.62f);
    const std::vector<std::string> reports = events();
    // Exactly two entries, temperature and then tint, which also shows that a pick opens no undo
    // group of its own.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].rfind("temperature ", 0), 0u);
    EXPECT_EQ(reports[1].rfind("tint ", 0), 0u);
    EXPECT_LT(owner.temperature, -100.0);  // a warm colour: the white moves warmer
    EXPECT_EQ(panel->temperature(), owner.temperature);

    // Round trip through the white-balance model of the source pack's space (Rec.709).
    const math::vector3<float> rgb{linear(0.62f), linear(0.55f), linear(0.47f)};
    ExpectBalancedToWhite(12, owner.temperature, owner.tint, rgb);
}

// Shows which colour space the solver works in. A chosen target camera outranks the source camera,
// and the output transform in turn outranks the target.
TEST_F(WhiteBalancePicker, AChosenTargetCameraDecidesTheColourSpace) {
    owner.src = 2;
    owner.tgt = 3;  // Rec.2020
    pick(0.0, 0.55f, 0.56f, 0.575f);
    // A value held at the end of its range would no longer neutralise the colour, and the check
    // below would fail for that reason instead of a wrong colour space. The pick is close to grey
    // to stay within both ranges.
    EXPECT_LT(std::fabs(owner.temperature), 3900.0);  // not clamped, so the balance is exact
    EXPECT_LT(std::fabs(owner.tint), 99.0);
    const math::vector3<float> rgb{linear(0.55f), linear(0.56f), linear(0.575f)};
    ExpectBalancedToWhite(15, owner.temperature, owner.tint, rgb);

    // With the output transform on and a project colour space outside 0..3: Rec.709.
    events().clear();
    // The target camera is still 3, so a Rec.709 result can only come from the output transform
    // having priority.
    panel->setOutputTx(true);
    panel->setOutputTxIdx(9);
    // Back to zero, so the second pick starts from the same balance as the first.
    panel->setTemperature(0);
    panel->setTint(0);
    pick(0.0, 0.55f, 0.56f, 0.575f);
    ExpectBalancedToWhite(12, owner.temperature, owner.tint, rgb);
}

TEST_F(WhiteBalancePicker, StaleFilesMissingCamerasAndFailedPacksChangeNothing) {
    owner.src = 2;
    // Values other than zero, so that a failed pick which resets the balance would be noticed at
    // the end.
    panel->setTemperature(321);
    panel->setTint(12);
    events().clear();

    // 5.0 s old: stale, the poll stops and the file stays.
    pick(5.0, 0.6f, 0.5f, 0.4f);
    EXPECT_TRUE(pickFileExists());
    EXPECT_TRUE(events().empty());
    std::filesystem::remove(pick_file::pickFilePath(pick_file::Kind::source));

    // No source camera: the pick is consumed and nothing changes.
    owner.src = 1;
    pick(0.0, 0.6f, 0.5f, 0.4f);
    EXPECT_FALSE(pickFileExists());
    // Unlike id 1, this looks like a real camera but has no entry in the map, so the lookup itself
    // fails.
    owner.src = 99;  // not in the camera list
    pick(0.0, 0.6f, 0.5f, 0.4f);

    // A chosen target whose pack does not load: nothing changes.
    owner.src = 2;
    owner.tgt = 4;
    pick(0.0, 0.6f, 0.5f, 0.4f);
    // The log has not been cleared since the start, so this one check covers the stale pick, both
    // source cases and the failed pack.
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(panel->temperature(), 321.0);
    EXPECT_EQ(panel->tint(), 12.0);

    // A deep blue pick would need more than the temperature range: kept within it.
    owner.tgt = 1;
    pick(0.0, 0.2f, 0.4f, 0.95f);
    EXPECT_EQ(owner.temperature, 4000.0);
    EXPECT_EQ(panel->temperatureText->text(), "4000");
}

// Calls the reading step directly with a chosen time, so the limit is tested without a timer. At
// 1005.0 the age is 5.0 and the file is refused but left in place; at 1004.9 the same file is
// accepted and deleted. The order of the two calls therefore matters.
TEST_F(WhiteBalancePicker, APickIsFreshForLessThanFiveSeconds) {
    const double t = 1000.0;
    std::string message;
    const std::string path = pick_file::pickFilePath(pick_file::Kind::source);
    ASSERT_TRUE(pick_file::writePickFile(path, {t, {0.6f, 0.5f, 0.4f}}, message));
    EXPECT_FALSE(panel->getWBColor(t + 5.0));
    EXPECT_TRUE(pickFileExists());
    EXPECT_TRUE(panel->getWBColor(t + 4.9));
    EXPECT_FALSE(pickFileExists());
    EXPECT_FLOAT_EQ(panel->wbColor()[1], 0.5f);
}

// A half-written file must not end the pick, since the complete one may still follow: it is
// neither used nor treated as an answer.
TEST_F(WhiteBalancePicker, AMalformedPickKeepsThePollGoingAndANewPickReplacesIt) {
    owner.src = 2;
    panel->doColorPick();
    {
        std::FILE* f = std::fopen(pick_file::pickFilePath(pick_file::Kind::source).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("12.5:0.5", f);  // fewer than four fields
        std::fclose(f);
    }
    // Gives the poll time to meet the bad file before its state is checked.
    QTest::qWait(350);
    EXPECT_TRUE(panel->isPolling());
    EXPECT_TRUE(events().empty());
    // A second start stops the running poll and deletes the old file first.
    panel->doColorPick();
    EXPECT_FALSE(pickFileExists());
    writePick(0.0, 0.6f, 0.5f, 0.4f);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isPolling(), 3000);
    // The two reports belong to the good pick; the malformed file added none.
    EXPECT_EQ(events().size(), 2u);
}

// The poll depends on the companion program having started. Without it no pick file would come, so
// the panel must not be left waiting.
TEST_F(WhiteBalancePicker, APickerThatCannotStartStartsNoPoll) {
    std::snprintf(record->companionAppPath, sizeof record->companionAppPath, "%s/no-such-picker", temp.path().c_str());
    panel->doColorPick();
    EXPECT_FALSE(panel->isPolling());
}

}  // namespace

namespace {

TEST(CameraSettingsPicker, ThePickerButtonShowsThePickerImageOfTheRecord) {
    GlobalData* record = wintest::record();
    ASSERT_NE(record, nullptr);
    // A 40 x 62 picture of R, G, B, A bytes from the top: orange over the upper half, clear below.
    auto picture = std::make_shared<NSBitmapImageRep>(40, 62);
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 40; ++x) {
            // Four bytes a pixel and 40 pixels a row without padding: pixel (20, 10) starts at
            // byte (10 * 40 + 20) * 4 = 1680.
            std::uint8_t* p = picture->bitmapData() + (y * 40 + x) * 4;
            p[0] = 200, p[1] = 90, p[2] = 10, p[3] = 255;
        }
    const std::shared_ptr<NSBitmapImageRep> before = record->hslImages[0];
    record->hslImages[0] = picture;
    QWidget host;
    auto* panel = new CameraSettingsPanel(&host);
    ui::awakeFromNib(&host);
    // The record is shared between tests, so its image is put back. Doing it before the checks
    // also shows that the panel has taken the picture by the end of awakeFromNib.
    record->hslImages[0] = before;

    const QImage shown = panel->colorPickerImg();
    ASSERT_EQ(shown.size(), QSize(40, 62));
    EXPECT_EQ(shown.pixel(20, 10), qRgba(200, 90, 10, 255));
    // Row 50 is in the lower half, which was not written, so its alpha must still be 0.
    EXPECT_EQ(qAlpha(shown.pixel(20, 50)), 0);
    EXPECT_FALSE(panel->wbColorPicker->icon().isNull());
}

}  // namespace
