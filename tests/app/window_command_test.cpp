// huevista window: starts on the sample data, shows the viewer and the control window, and quits;
// offscreen and under a real X server (Xvfb) when one can be started. The picture of both windows
// is left in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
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

TEST_F(WindowCommand, AnUnreadableImageIsAOneLineFailure) {
    const hvtest::ProcessResult result =
        run(HUEVISTA_PATH, {"window", "--in", work.file("missing.exr")}, {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("huevista window: ", 0), 0u) << result.err;
}

}  // namespace
