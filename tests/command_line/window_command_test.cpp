// huevista window: starts on the sample data, shows the viewer and the control window, and quits;
// offscreen and under a real X server (Xvfb) when one can be started. Opened on the demo's grade,
// the control window shows the images the build put beside the program where the window's own
// layout places them. The pictures are left in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/command_line/huevista_process.h"
#include "tests/command_line/sample_data_suite.h"
#include "tests/support/control_window_probes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_nib_in_process.h"
#include "tools/sample_data/data_folder.h"
#include "window/camera_settings_panel.h"
#include "window/popup_view.h"

namespace {

class WindowCommand : public hvtest::SampleDataSuite {
protected:
    hvtest::ProcessResult run(const std::string& program, std::vector<std::string> arguments,
                              std::map<std::string, std::string> settings) const {
        settings = suiteSettings(std::move(settings));
        // The toolkit's font and display libraries keep caches to the end of the process; in a
        // sanitizer build the program's leak check would count them.
        settings.emplace("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        return hvtest::RunCapturing(program, arguments, settings);
    }

    // Both windows side by side: the control window of 450 x 800 on the right with its dark ground.
    static void expectBothWindows(const std::string& path) {
        QImage picture(QString::fromStdString(path));
        ASSERT_FALSE(picture.isNull()) << path;
        ASSERT_GE(picture.height(), 800);
        ASSERT_GT(picture.width(), 450);
        const int left = picture.width() - 450;
        EXPECT_LT(qGray(picture.pixel(left + 200, 20)), 60);  // the control window's title panel
        EXPECT_GT(qGray(picture.pixel(2, 2)), 100);           // the viewer's light window ground
    }
};

TEST_F(WindowCommand, OpensBothWindowsOffscreenAndQuits) {
    const std::string picture = std::string(HUEVISTA_BINARY_DIR) + "/huevista_window.png";
    std::filesystem::remove(picture);
    const hvtest::ProcessResult result =
        run(HUEVISTA_PATH, {"window", "--in", chart(), "--quit-after", "1500", "--screenshot", picture},
            {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("control 450x800"), std::string::npos) << result.out;
    expectBothWindows(picture);
}

TEST_F(WindowCommand, OpensBothWindowsUnderARealXServer) {
    const std::string xvfbRun = "/usr/bin/xvfb-run";
    if (!std::filesystem::exists(xvfbRun)) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string picture = work.file("xvfb_window.png");
    const hvtest::ProcessResult result =
        run(xvfbRun, {"-a", HUEVISTA_PATH, "window", "--quit-after", "1500", "--screenshot", picture},
            {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("control 450x800"), std::string::npos) << result.out;
    expectBothWindows(picture);
}

// The viewer's width, from the line "Windows: viewer WxH, control WxH".
int ViewerWidth(const std::string& out) {
    const auto at = out.find("viewer ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 7);
}

// Source and target cameras chosen in the viewer's inspector, as a new user does: the frame is
// rendered through the camera match and the control window's camera selector shows both cameras.
TEST_F(WindowCommand, CamerasChosenInTheInspectorChangeThePictureAndTheCameraSelector) {
    const std::string plainPicture = work.file("plain.png");
    const std::string chosenPicture = std::string(HUEVISTA_BINARY_DIR) + "/huevista_window_inspector.png";
    std::filesystem::remove(chosenPicture);
    const std::vector<std::string> common{"window", "--in", chart(), "--quit-after", "2500", "--screenshot"};
    std::vector<std::string> plainArguments = common, chosenArguments = common;
    plainArguments.push_back(plainPicture);
    chosenArguments.insert(chosenArguments.end(),
                           {chosenPicture, "--choose", "Source Camera=12", "--choose", "Target Camera=21"});
    const hvtest::ProcessResult plain = run(HUEVISTA_PATH, plainArguments, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const hvtest::ProcessResult chosen = run(HUEVISTA_PATH, chosenArguments, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    expectBothWindows(chosenPicture);

    const QImage before(QString::fromStdString(plainPicture)), after(QString::fromStdString(chosenPicture));
    ASSERT_EQ(before.size(), after.size());
    const int viewerWidth = ViewerWidth(chosen.out);
    ASSERT_GT(viewerWidth, 640) << chosen.out;
    // The frame, shown within 640 pixels at the viewer's left.
    const QRect frame(20, 0, 600, after.height());
    EXPECT_GT(hvtest::differingPixels(before, after, frame), 20000);
    // The control window's two camera rows (make, model, profile), below its title and header.
    const QRect cameraRows(viewerWidth, 90, 450, 110);
    EXPECT_GT(hvtest::differingPixels(before, after, cameraRows), 200);
    // The control window's curves further down are the same in both.
    EXPECT_EQ(hvtest::differingPixels(before, after, QRect(viewerWidth, 600, 450, 150)), 0);
}

TEST_F(WindowCommand, AChoiceTheInspectorCannotTakeIsAUsageFailure) {
    for (const char* choice : {"Source Camera", "Source Camera=0", "Nothing=1", "ShowWindow=1"}) {
        const hvtest::ProcessResult result =
            run(HUEVISTA_PATH, {"window", "--choose", choice}, {{"QT_QPA_PLATFORM", "offscreen"}});
        EXPECT_EQ(result.status, 2) << choice;
        EXPECT_NE(result.err.find("huevista window: --choose: "), std::string::npos) << result.err;
    }
}

// The demo's grade: Sony FX6 to ARRI ALEXA Mini through the target's view, a third of a stop darker,
// warmer highlights, more saturation, a gentle S-curve.
const std::vector<std::string> kDemoGrade = {
    "--set", "Source Camera=Sony/FX6/S-Log3 / S-Gamut3.Cine",
    "--set", "Target Camera=ARRI/ALEXA Mini/LogC3 / Wide Gamut 3",
    "--set", "Apply Output Transform=on",
    "--set", "Exposure=-0.3",
    "--set", "CC Highs Hue=2.0",
    "--set", "CC Highs Amount=0.25",
    "--set", "Saturation=115",
    "--set", "YRGB Curve=0,0 0.25,0.22 0.75,0.78 1,1",
};

// The control window's images in the program's picture of its whole content, where the window's
// layout places them.
void ExpectImagesInContentPicture(const std::string& panels) {
    const QImage picture(QString::fromStdString(panels));
    ASSERT_FALSE(picture.isNull()) << panels;

    // Where the window's layout puts each view, every section open, taken from the same nib here.
    const hvtest::WindowNibInProcess nib("window_command_tests");
    PopupView* popup = &nib.popup();
    hvtest::expectImagesInPlace(picture, *popup);
    // The white-balance picker shows the light dropper of the data folder's picker image.
    QWidget* picker = popup->camSettingsPanel()->wbColorPicker;
    const QRect inside = QRect(picker->mapTo(popup, QPoint(0, 0)), picker->size()).adjusted(3, 3, -3, -3);
    ASSERT_EQ(picture.size(), popup->size());
    int light = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(picture.pixel(x, y)) > 0x90) ++light;
    EXPECT_GT(light, 10) << "the picker at " << hvtest::describe(inside) << " shows no image";
}

TEST_F(WindowCommand, TheControlWindowOnTheDemoGradeShowsItsImagesInPlace) {
    struct Display {
        const char* name;     // of the pictures
        const char* program;  // run directly, or through xvfb-run
        const char* platform;
    };
    const Display displays[] = {
        {"huevista_window_demo_grade", HUEVISTA_PATH, "offscreen"},
        {"huevista_window_demo_grade_xvfb", "/usr/bin/xvfb-run", "xcb"},
    };
    for (const Display& display : displays) {
        SCOPED_TRACE(display.name);
        const bool xvfb = std::string(display.program) != HUEVISTA_PATH;
        if (xvfb && !std::filesystem::exists(display.program)) continue;  // no X server to start here
        const std::string both = std::string(HUEVISTA_BINARY_DIR) + "/" + display.name + ".png";
        const std::string panels = std::string(HUEVISTA_BINARY_DIR) + "/" + display.name + "_panels.png";
        std::filesystem::remove(both);
        std::filesystem::remove(panels);
        std::vector<std::string> arguments;
        if (xvfb) arguments = {"-a", HUEVISTA_PATH};
        const std::vector<std::string> window = {
            "window", "--in", chart(), "--quit-after", "2500", "--screenshot", both, "--panels-screenshot", panels};
        arguments.insert(arguments.end(), window.begin(), window.end());
        arguments.insert(arguments.end(), kDemoGrade.begin(), kDemoGrade.end());
        // The images the build put beside the program, not another bundle folder.
        const hvtest::ProcessResult result = run(display.program, arguments,
                                                 {{"QT_QPA_PLATFORM", display.platform},
                                                  {"HUEVISTA_BUNDLE_DIR", ""},
                                                  {"XDG_CONFIG_HOME", work.file("config")}});
        ASSERT_EQ(result.status, 0) << result.err;
        expectBothWindows(both);
        ExpectImagesInContentPicture(panels);
    }
}

TEST_F(WindowCommand, ASettingOutOfRangeIsAOneLineFailureBeforeAnyWindowOpens) {
    const hvtest::ProcessResult result =
        run(HUEVISTA_PATH, {"window", "--set", "Exposure=99"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.status, 1);
    // The toolkit may warn first (a missing runtime folder); the program's own line names the parameter.
    EXPECT_NE(result.err.find("huevista window: \"Exposure\""), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("Windows:"), std::string::npos) << result.out;
}

TEST_F(WindowCommand, AnUnreadableImageIsAOneLineFailure) {
    const hvtest::ProcessResult result =
        run(HUEVISTA_PATH, {"window", "--in", work.file("missing.exr")}, {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("huevista window: ", 0), 0u) << result.err;
}

}  // namespace
