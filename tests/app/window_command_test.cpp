// huevista window: starts on the sample data, shows the viewer and the control window, and quits;
// offscreen and under a real X server (Xvfb) when one can be started. The picture of both windows
// is left in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <cstdlib>
#include <filesystem>

#include "tests/app/huevista_process.h"
#include "tests/app/sample_data_suite.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/data_folder.h"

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

// Pixels of a rectangle that differ between two pictures of the same size by more than a few
// levels in any channel.
int DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 4 || std::abs(qGreen(p) - qGreen(q)) > 4 ||
                std::abs(qBlue(p) - qBlue(q)) > 4)
                ++count;
        }
    }
    return count;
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
    chosenArguments.insert(chosenArguments.end(), {chosenPicture, "--choose", "Source Camera=12", "--choose",
                                                   "Target Camera=21"});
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
    EXPECT_GT(DifferingPixels(before, after, frame), 20000);
    // The control window's two camera rows (make, model, profile), below its title and header.
    const QRect cameraRows(viewerWidth, 90, 450, 110);
    EXPECT_GT(DifferingPixels(before, after, cameraRows), 200);
    // The control window's curves further down are the same in both.
    EXPECT_EQ(DifferingPixels(before, after, QRect(viewerWidth, 600, 450, 150)), 0);
}

TEST_F(WindowCommand, AChoiceTheInspectorCannotTakeIsAUsageFailure) {
    for (const char* choice : {"Source Camera", "Source Camera=0", "Nothing=1", "ShowWindow=1"}) {
        const hvtest::ProcessResult result =
            run(HUEVISTA_PATH, {"window", "--choose", choice}, {{"QT_QPA_PLATFORM", "offscreen"}});
        EXPECT_EQ(result.status, 2) << choice;
        EXPECT_NE(result.err.find("huevista window: --choose: "), std::string::npos) << result.err;
    }
}

TEST_F(WindowCommand, AnUnreadableImageIsAOneLineFailure) {
    const hvtest::ProcessResult result =
        run(HUEVISTA_PATH, {"window", "--in", work.file("missing.exr")}, {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("huevista window: ", 0), 0u) << result.err;
}

}  // namespace
