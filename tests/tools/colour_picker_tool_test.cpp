/*
 * Starts the real picker program as a child process and reads back what it leaves in a folder made
 * for each test. The fixture puts that folder in the environment before the test body runs, so the
 * child inherits it. One test starts the child without waiting and polls for its pick; the other
 * waits for the exit code, so its look at the folder cannot come too early.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/system/launch_program.h"
#include "platform/system/run_program.h"
#include "platform/system/tick_count.h"
#include "tests/support/temp_dir.h"
#include "window/geometry/pick_file.h"

namespace {

class ColourPickerTool : public testing::Test {
protected:
    void SetUp() override { ::setenv("HUEVISTA_PICK_DIR", dir.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("HUEVISTA_PICK_DIR"); }

    // Polls like the window does, a little longer than a slow machine needs to start a program.
    pick_file::ReadResult waitForPick(pick_file::Kind kind) {
        pick_file::ReadResult result;
        // At most 200 tries 50 ms apart, about 10 seconds; a status other than absent ends the
        // wait at once.
        for (int tick = 0; tick < 200; ++tick) {
            result = pick_file::readPickFile(pick_file::pickFilePath(kind), GetTickCount() / 1000.0);
            if (result.status != pick_file::ReadStatus::absent) return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return result;
    }

    hvtest::TempDir dir;
};

TEST_F(ColourPickerTool, StartedWithoutWaitingItLeavesAFreshPick) {
    ASSERT_TRUE(LaunchProgram(COLOUR_PICKER_PATH, {"-target", "--colour", "0.2,0.4,0.6"}));
    const pick_file::ReadResult result = waitForPick(pick_file::Kind::target);
    ASSERT_EQ(result.status, pick_file::ReadStatus::picked);
    // Compared exactly: the text must come back as the very float of the literal.
    EXPECT_EQ(result.pick.colour.x, 0.2f);
    EXPECT_EQ(result.pick.colour.y, 0.4f);
    EXPECT_EQ(result.pick.colour.z, 0.6f);
    // Stamped with the plug-in's uptime clock: the pick is at most a few seconds old.
    EXPECT_LT(GetTickCount() / 1000.0 - result.pick.time, 5.0);
    EXPECT_FALSE(std::filesystem::exists(pick_file::pickFilePath(pick_file::Kind::source)));
}

TEST_F(ColourPickerTool, BadCommandLineWritesNothing) {
    EXPECT_EQ(RunProgramAndWait(COLOUR_PICKER_PATH, {"-source", "--colour", "red"}), 2);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(LaunchProgram, MissingProgramIsNotStarted) { EXPECT_FALSE(LaunchProgram("/nonexistent/Huevista", {"-source"})); }

}  // namespace
