// huevista render under an address-space limit (RLIMIT_AS, as `ulimit -v` sets it), run as a user
// runs it: whatever the limit, the render either succeeds or ends with status 1 and one line
// saying why (most often that memory is short), never with a signal, an abort or a hang. A
// sanitizer's shadow memory cannot live under such a limit: this test is not run under one.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_line/sample_data_suite.h"
#include "tests/command_line/test_images.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The lines of the command's own messages: those that start with "huevista render:".
std::vector<std::string> CommandLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream text(err);
    for (std::string line; std::getline(text, line);)
        if (line.rfind("huevista render:", 0) == 0) lines.push_back(line);
    return lines;
}

class MemoryLimits : public hvtest::SampleDataSuite {};

TEST_F(MemoryLimits, ARenderEndsWithOneLineOrSucceedsUnderEveryLimit) {
    hvtest::TempDir folder;
    const std::string in = folder.file("frame.exr");
    hvtest::TestImage frame = hvtest::Ramp(3840, 2160, 4);
    frame.type = OIIO::TypeDesc::HALF;
    ASSERT_TRUE(hvtest::WriteTestImage(in, frame));
    const std::string out = folder.file("graded.exr");

    // From less than the image library takes to load to more than the whole render needs on a
    // few cores: the place where each one runs short differs from machine to machine.
    for (const long long megabytes : {300, 420, 500, 560, 650, 800, 1000, 1300, 1700, 2200, 4000}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        hvtest::ChildOptions options;
        options.settings = suiteSettings({});
        options.addressSpaceLimit = megabytes << 20;
        options.standardError = work.file("err.txt");
        // `timeout` only guards against a hang, far beyond the time the command takes.
        const pid_t child = hvtest::StartChild(
            "/usr/bin/timeout", {"-k", "10", "300", HUEVISTA_PATH, "render", "--in", in, "--out", out}, options);
        ASSERT_GT(child, 0);
        const int status = hvtest::WaitForChild(child);
        const std::string err = hvtest::read_file(work.file("err.txt"));
        ASSERT_NE(status, 124) << "hung";
        const std::vector<std::string> said = CommandLines(err);
        if (status == 0) {
            EXPECT_TRUE(said.empty()) << err;
            EXPECT_EQ(hvtest::ReadTestImage(out).width, 3840);
        } else {
            EXPECT_EQ(status, 1) << err;
            EXPECT_EQ(said.size(), 1u) << err;
            EXPECT_EQ(err.find("no image format"), std::string::npos) << err;
        }
        std::vector<std::string> left = folder.entries();
        std::erase(left, "graded.exr");
        EXPECT_EQ(left, std::vector<std::string>{"frame.exr"});
        fs::remove(out);
    }
}

}  // namespace
