// huevista window: starts on the sample data, shows the viewer and the control window, and quits;
// offscreen and under a real X server (Xvfb) when one can be started. The control window shows the
// images the build put beside the program where the window's own layout places them. The pictures
// are left in the build folder for a person to look at. What the command refuses is one line.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "tests/command_line/command_line_suite.h"
#include "tests/support/control_window_probes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_nib_in_process.h"
#include "tools/sample_data/data_folder.h"
#include "window/camera_settings_panel.h"
#include "window/popup_view.h"

namespace {

class WindowCommand : public hvtest::CommandLineSuite {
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

// Both windows open and quit, offscreen and under a real X server, on the ramp and on the demo's
// grade; the control window shows the images the build put beside the program.
TEST_F(WindowCommand, BothWindowsOpenWithTheControlWindowsImagesInPlace) {
    struct Display {
        const char* name;     // of the pictures
        const char* program;  // run directly, or through xvfb-run
        const char* platform;
        bool demoGrade;  // on the chart with the demo's grade, else on the ramp with nothing set
    };
    const Display displays[] = {
        {"huevista_window_demo_grade", HUEVISTA_PATH, "offscreen", true},
        {"huevista_window_demo_grade_xvfb", "/usr/bin/xvfb-run", "xcb", true},
        {"huevista_window_xvfb", "/usr/bin/xvfb-run", "xcb", false},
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
        const std::vector<std::string> window = {"window", "--quit-after",        "2500", "--screenshot",
                                                 both,     "--panels-screenshot", panels};
        arguments.insert(arguments.end(), window.begin(), window.end());
        if (display.demoGrade) {
            arguments.insert(arguments.end(), {"--in", chart()});
            arguments.insert(arguments.end(), kDemoGrade.begin(), kDemoGrade.end());
        }
        // The images the build put beside the program, not another bundle folder.
        const hvtest::ProcessResult result = run(display.program, arguments,
                                                 {{"QT_QPA_PLATFORM", display.platform},
                                                  {"HUEVISTA_BUNDLE_DIR", ""},
                                                  {"XDG_CONFIG_HOME", work.file("config")}});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("control 450x800"), std::string::npos) << result.out;
        expectBothWindows(both);
        ExpectImagesInContentPicture(panels);
    }
}

// What the command refuses, and a window that opens without its images: one line of the
// command's own (the toolkit's messages and the effect's log lines aside, as the log keeps those),
// and no window where it refuses.
TEST_F(WindowCommand, EachRefusalIsOneLine) {
    const std::string missing = work.file("missing.exr");
    const std::string noBundle = work.file("no-bundle");
    // The toolkit warns of a missing runtime folder; this one is there, private as it must be.
    std::filesystem::create_directory(work.file("runtime"));
    std::filesystem::permissions(work.file("runtime"), std::filesystem::perms::owner_all);
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> settings;
        int status;
        std::string line;  // the command's line, whole or its start
    } cases[] = {
        {"an inspector value without a value", {"--choose", "Source Camera"}, {}, 2, "huevista window: --choose: "},
        {"an inspector value out of range", {"--choose", "Source Camera=0"}, {}, 2, "huevista window: --choose: "},
        {"an unknown parameter", {"--choose", "Nothing=1"}, {}, 2, "huevista window: --choose: "},
        {"a button", {"--choose", "ShowWindow=1"}, {}, 2, "huevista window: --choose: "},
        {"an unknown action", {"--act", "bogus"}, {}, 2, "huevista window: --act: "},
        {"a setting out of range", {"--set", "Exposure=99"}, {}, 1, "huevista window: \"Exposure\""},
        {"an image that is not there", {"--in", missing}, {}, 1, "huevista window: cannot read image " + missing},
        {"no display named",
         {},
         {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         1,
         "huevista window: no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen\n"},
        {"a display that is not there",
         {},
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":77"}},
         1,
         "huevista window: no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen\n"},
        {"a platform the toolkit does not have",
         {},
         {{"QT_QPA_PLATFORM", "bogus"}},
         1,
         "huevista window: no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen\n"},
        {"a bundle folder that is not there",
         {"--quit-after", "500"},
         {{"HUEVISTA_BUNDLE_DIR", noBundle}},
         0,
         "huevista window: the window's images are not in " + noBundle + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"window"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::map<std::string, std::string> settings = c.settings;
        settings.emplace("QT_QPA_PLATFORM", "offscreen");
        settings.emplace("XDG_RUNTIME_DIR", work.file("runtime"));
        const hvtest::ProcessResult result = run(HUEVISTA_PATH, arguments, settings);
        EXPECT_EQ(result.status, c.status) << result.err;
        const std::string said = commandMessages(result.err);
        const std::size_t at = said.find(c.line);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no line \"" << c.line << "\" in:\n" << said;
            continue;
        }
        EXPECT_EQ(said.find("huevista window: ", at + 1), std::string::npos) << said;
        if (c.status != 0) {
            EXPECT_EQ(at, 0u) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_EQ(result.out.find("Windows:"), std::string::npos) << result.out;
        }
    }
}

}  // namespace
