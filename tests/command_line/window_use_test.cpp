// huevista window as a user lives with it, through the real program on the sample data and the
// bundle the build made: left alone it does nothing; its content follows the window's size; long
// camera names keep their beginning; the viewer shrunk scrolls its inspector; closing the viewer
// ends the program; a missing profile that arrives is rendered. The pictures go to the
// build folder's "screenshots" for a person to look at.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/command_line/huevista_process.h"
#include "tests/command_line/sample_data_suite.h"
#include "tests/support/control_window_probes.h"
#include "tests/support/program_words.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/data_folder.h"
#include "window/backing_view.h"
#include "window/black_popup_button_cell.h"
#include "window/camera_selector.h"
#include "window/camera_selector_panel.h"
#include "window/popup_view.h"
#include "window/window_nib.h"

namespace {

namespace fs = std::filesystem;

const std::string kScreenshots = std::string(HUEVISTA_BINARY_DIR) + "/screenshots";

// The program, started without waiting for it; its standard output and error go to files.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& settings,
                   const std::string& outPath, const std::string& errPath)
        : outPath_(outPath) {
        hvtest::ProgramWords words(HUEVISTA_PATH, arguments, settings);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, HUEVISTA_PATH, &actions, nullptr, words.argv(), words.envp()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningProgram() { wait(); }

    bool started() const { return pid_ > 0; }
    // Waits until the program's standard output holds the text; false when it ends first.
    bool waitForOutput(const std::string& text) {
        for (int i = 0; i < 1200; ++i) {
            if (hvtest::read_file(outPath_).find(text) != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pid_ = -1;
                return hvtest::read_file(outPath_).find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    int wait() {
        if (pid_ > 0) {
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0) {}
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
        }
        return status_;
    }

private:
    std::string outPath_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// "Windows: viewer WxH, control WxH" and "Inspector: shows WxH of WxH, scroll bar shown to N".
struct WindowsLine {
    int viewerWidth = -1, viewerHeight = -1, controlWidth = -1, controlHeight = -1;
};
WindowsLine ParseWindows(const std::string& out) {
    WindowsLine line;
    const auto at = out.find("Windows: ");
    if (at != std::string::npos)
        std::sscanf(out.c_str() + at, "Windows: viewer %dx%d, control %dx%d", &line.viewerWidth, &line.viewerHeight,
                    &line.controlWidth, &line.controlHeight);
    return line;
}

// The window's own layout, from the same nib the program loads, in an application of this
// process on the same display platform and fonts as the program's.
PopupView& NibLayout() {
    static int argc = 1;
    static char name[] = "window_use_tests";
    static char* argv[] = {name, nullptr};
    static PopupView* popup = nullptr;
    if (popup == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QTemporaryDir settings;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        new QApplication(argc, argv);  // kept to the end of the process, as the nib's views are
        popup = loadWindowNib().popupView;
    }
    return *popup;
}

class WindowUse : public hvtest::SampleDataSuite {
protected:
    static void SetUpTestSuite() {
        SampleDataSuite::SetUpTestSuite();
        fs::create_directories(kScreenshots);
    }
    std::map<std::string, std::string> settings() const {
        return suiteSettings({{"QT_QPA_PLATFORM", "offscreen"},
                              {"HUEVISTA_BUNDLE_DIR", ""},
                              {"XDG_CONFIG_HOME", work.file("config")},
                              {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
    }
    hvtest::ProcessResult window(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "window");
        return hvtest::RunCapturing(HUEVISTA_PATH, arguments, settings());
    }
    // The control window's part of a picture of both windows.
    static QImage controlPart(const std::string& path, const WindowsLine& windows) {
        const QImage both(QString::fromStdString(path));
        return both.copy(windows.viewerWidth, 0, windows.controlWidth, windows.controlHeight);
    }
};

// Left alone with every section open and a grade on, once it has drawn and rendered, the program
// does nothing: no timer wakes it, nothing is painted or rendered, no call is queued to its GUI
// thread. Counted, not timed, so that a loaded machine cannot make it fail.
TEST_F(WindowUse, LeftAloneWithEverySectionOpenTheProgramDoesNothing) {
    const hvtest::ProcessResult result =
        window({"--in", chart(), "--choose", "Source Camera=12", "--choose", "Target Camera=21", "--set",
                "Saturation=120", "--act", "open-panels", "--act", "idle:3000", "--quit-after", "0"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("idle: 0 timer wake-ups, 0 paints, 0 queued calls, 0 renders\n"), std::string::npos)
        << result.out;
}

// Knob of a dark scroller: light grey over the 0x161616 slot.
bool ScrollerKnobAt(const QImage& picture, int x, int y) {
    return picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) > 70;
}

TEST_F(WindowUse, TheContentFollowsTheWindowsSize) {
    struct Case {
        const char* name;
        int width, height;
    };
    for (const Case& size : {Case{"control_window_450x800", 450, 800}, Case{"control_window_600x800", 600, 800},
                             Case{"control_window_380x1150", 380, 1150}}) {
        SCOPED_TRACE(size.name);
        const std::string picture = kScreenshots + "/" + size.name + ".png";
        const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
        const hvtest::ProcessResult result =
            window({"--in", chart(), "--quit-after", "2500", "--screenshot", picture, "--resize-control", sizeText});
        ASSERT_EQ(result.status, 0) << result.err;
        const WindowsLine windows = ParseWindows(result.out);
        ASSERT_EQ(windows.controlWidth, size.width) << result.out;
        ASSERT_EQ(windows.controlHeight, size.height) << result.out;
        const QImage control = controlPart(picture, windows);

        // The scroller at the window's right edge, its knob at the top.
        const int scrollerX = size.width - window_nib::scrollerWidth / 2;
        EXPECT_TRUE(ScrollerKnobAt(control, scrollerX, 40));
        // The first header across the whole width up to the scroller, its Hide button near its end.
        const int headerY = window_nib::titleHeight + window_nib::headerHeight / 2;
        const int popupWidth = std::max(size.width - window_nib::scrollerWidth, 438);
        const int visibleRight = std::min(size.width - window_nib::scrollerWidth, popupWidth) - 1;
        EXPECT_TRUE(hvtest::near(control.pixel(visibleRight - 2, headerY - 8), 0x262626));
        const QRect hide = hvtest::inkBox(control, QRect(0, window_nib::titleHeight + 2, visibleRight, 22), 0x26);
        if (size.width >= 450) {
            EXPECT_GT(hide.right(), popupWidth - 40) << hvtest::describe(hide);
        } else {
            // Narrower than the panels are laid out for: the view scrolls sideways.
            EXPECT_TRUE(ScrollerKnobAt(control, 40, size.height - window_nib::scrollerWidth / 2));
        }
        // Drawn down to the bottom: the sections below 800 points show.
        const QRect low = hvtest::inkBox(control, QRect(0, 800, visibleRight - 4, size.height - 800 - 14));
        if (size.height > 800) {
            EXPECT_GT(low.bottom(), size.height - 40) << hvtest::describe(low);
        }
    }
}

TEST_F(WindowUse, LongCameraNamesKeepTheirBeginning) {
    const std::string picture = kScreenshots + "/camera_names.png";
    // The longest profile names of the list: RED Log3G10 and Apple Log, then Sony and ARRI.
    for (const auto& [source, target] : {std::pair{41, 71}, std::pair{12, 21}}) {
        const hvtest::ProcessResult result =
            window({"--in", chart(), "--quit-after", "2500", "--screenshot", picture, "--choose",
                    "Source Camera=" + std::to_string(source), "--choose", "Target Camera=" + std::to_string(target)});
        ASSERT_EQ(result.status, 0) << result.err;
        const QImage control = controlPart(picture, ParseWindows(result.out));

        PopupView& layout = NibLayout();
        CameraSelectorPanel* panel = layout.camSelectorPanel();
        for (CameraSelector* selector : {panel->srcCameraSelectBox, panel->tgtCameraSelectBox}) {
            for (BlackPopupButtonCell* popup : {selector->makePopup, selector->modelPopup, selector->profilePopup}) {
                // The title's room in the window, short of the chevrons at the popup's end.
                const QRectF room = BlackPopupButtonCell::titleRectForBounds(QRectF(popup->rect()));
                const QPoint origin = popup->mapTo(&layout, QPoint(0, 0));
                const QRect area(origin.x() + int(room.x()), origin.y() + 2, int(room.width()) - 6,
                                 popup->height() - 4);
                const QRect ink = hvtest::inkBox(control, area, 0x11);
                SCOPED_TRACE(hvtest::describe(area));
                ASSERT_FALSE(ink.isEmpty()) << "no title";
                // Drawn right-aligned, a title cut at its start would reach the room's left edge.
                EXPECT_GT(ink.left(), area.left() + 8) << hvtest::describe(ink);
            }
        }
        // The longest profile name fits its popup with room to spare, in the program's own font.
        BlackPopupButtonCell* profile = panel->srcCameraSelectBox->profilePopup;
        const double room =
            BlackPopupButtonCell::titleWidth(BlackPopupButtonCell::titleRectForBounds(QRectF(profile->rect())).width());
        EXPECT_LT(QFontMetricsF(profile->font()).horizontalAdvance(QStringLiteral("Log3G10 / RED Wide Gamut")), room);
    }
}

TEST_F(WindowUse, AViewerShrunkTo800By600ScrollsItsInspector) {
    const std::string picture = kScreenshots + "/viewer_800x600.png";
    const hvtest::ProcessResult result =
        window({"--in", chart(), "--quit-after", "2500", "--screenshot", picture, "--resize-viewer", "800x600"});
    ASSERT_EQ(result.status, 0) << result.err;
    const WindowsLine windows = ParseWindows(result.out);
    EXPECT_EQ(windows.viewerWidth, 800) << result.out;
    EXPECT_EQ(windows.viewerHeight, 600) << result.out;
    int shownWidth = 0, shownHeight = 0, width = 0, height = 0, reach = 0;
    char shown[16] = {};
    const auto at = result.out.find("Inspector: ");
    ASSERT_NE(at, std::string::npos) << result.out;
    ASSERT_EQ(std::sscanf(result.out.c_str() + at, "Inspector: shows %dx%d of %dx%d, scroll bar %15s to %d",
                          &shownWidth, &shownHeight, &width, &height, shown, &reach),
              6)
        << result.out;
    EXPECT_GE(shownWidth, width) << "rows cut at their side";
    EXPECT_LT(shownHeight, height);
    EXPECT_STREQ(shown, "shown");
    EXPECT_EQ(reach, height - shownHeight) << "the last rows, Undo and Redo among them, out of reach";
}

TEST_F(WindowUse, ASizeThatIsNotWidthByHeightIsAUsageFailure) {
    for (const char* size : {"600", "600x", "x800", "600x800x", "0x800", "600x-1", "20000x800", "600*800"}) {
        const hvtest::ProcessResult result = window({"--resize-control", size});
        EXPECT_EQ(result.status, 2) << size;
        EXPECT_NE(result.err.find("--resize-control: not a size WxH"), std::string::npos) << result.err;
    }
}

TEST_F(WindowUse, ClosingTheViewerEndsTheProgram) {
    // Without the end, the program would quit at the backstop and report its windows.
    const hvtest::ProcessResult result = window({"--in", chart(), "--close-viewer-after", "1500", "--quit-after",
                                                 "120000", "--screenshot", work.file("never.png")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("Windows:"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("Destroying global data structures"), std::string::npos) << "teardown did not run";
}

TEST_F(WindowUse, AMissingProfileThatArrivesIsRendered) {
    // A data folder of this test's own: the sample data leaves one profile's pack out of the
    // installed profiles, for the utility tool to install from its pack source.
    hvtest::TempDir own;
    ASSERT_EQ(sampledata::make_data_folder({own.path().string(), "", ""}), "");
    const fs::path data = own.path() / "Huevista";
    std::vector<std::string> missing;
    for (const auto& entry : fs::directory_iterator(data / "PackSource"))
        if (!fs::exists(data / "HVProfiles" / entry.path().filename())) missing.push_back(entry.path().filename());
    ASSERT_EQ(missing.size(), 1u);
    const std::string pack = missing.front();
    constexpr int kMissingProfile = 61;  // the sample list's profile of that pack

    std::map<std::string, std::string> ownSettings = settings();
    ownSettings["HUEVISTA_SUPPORT_DIR"] = own.path().string();
    // Each run pictures both windows once every change is rendered: the arrival run once the
    // viewer has rendered again after the pack was put in place, however long that took.
    const auto run = [&](const std::string& picture, const std::function<void()>& whileOpen) {
        std::vector<std::string> arguments = {"window",
                                              "--in",
                                              chart(),
                                              "--choose",
                                              "Source Camera=12",
                                              "--choose",
                                              "Target Camera=" + std::to_string(kMissingProfile)};
        if (whileOpen)
            arguments.insert(arguments.end(), {"--act", "await-render", "--act", "screenshot:" + picture});
        else
            arguments.insert(arguments.end(), {"--act", "screenshot:" + picture});
        arguments.insert(arguments.end(), {"--quit-after", "0"});
        RunningProgram program(arguments, ownSettings, work.file("out"), work.file("err"));
        if (whileOpen) {
            EXPECT_TRUE(program.waitForOutput("awaiting a render")) << hvtest::read_file(work.file("err"));
            whileOpen();
        }
        EXPECT_EQ(program.wait(), 0) << hvtest::read_file(work.file("err"));
        return QImage(QString::fromStdString(picture));
    };
    const QImage without = run(work.file("without.png"), nullptr);
    // Installed while the window is open, as the utility tool does: a temporary file renamed.
    const QImage arrived = run(kScreenshots + "/profile_arrived.png", [&] {
        fs::create_directories(data / "HVProfiles" / pack);
        const fs::path target = data / "HVProfiles" / pack / (pack + ".pack");
        fs::copy_file(data / "PackSource" / pack / (pack + ".pack"), target.string() + ".part");
        fs::rename(target.string() + ".part", target);
    });
    const QImage installed = run(work.file("installed.png"), nullptr);

    ASSERT_FALSE(without.isNull());
    ASSERT_EQ(arrived.size(), installed.size());
    ASSERT_EQ(without.size(), installed.size());
    const QRect frame(20, 0, 600, installed.height());
    EXPECT_GT(hvtest::differingPixels(without, installed, frame), 20000) << "the profile changes nothing";
    EXPECT_EQ(hvtest::differingPixels(arrived, installed, frame), 0);
}

}  // namespace
