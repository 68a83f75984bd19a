// A chosen camera whose pack is sound when the command checks its --set and gone or damaged when
// the effect loads it (a data folder being reinstalled while commands run): render and export-lut
// fail with one line instead of reporting a result made without that camera. The commands run in
// this process, so that the pack changes exactly between the check and the load.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/huevista_startup.h"
#include "command_line/command_session.h"
#include "command_line/host_commands.h"
#include "tests/command_line/sample_data_suite.h"

namespace {

namespace fs = std::filesystem;

class VanishingPack : public hvtest::SampleDataSuite {
protected:
    static void SetUpTestSuite() {
        SampleDataSuite::SetUpTestSuite();
        setenv("HUEVISTA_SUPPORT_DIR", sample->path().c_str(), 1);
        setenv("XDG_DATA_HOME", (sample->path() / "home").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (sample->path() / "Desktop").c_str(), 1);
        InstallHuevistaStartup();  // as the program's entry does
    }
    void TearDown() override { SetAfterAssignmentsForTesting(nullptr); }

    struct Result {
        int status = 0;
        std::string out, err;
    };
    static Result run(const std::vector<std::string>& words) {
        std::ostringstream out, err;
        Result result;
        result.status = RunHostCommandLine(words, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    static bool anyCube() {
        std::error_code ec;
        for (fs::directory_iterator it(sample->path() / "Desktop", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".cube") return true;
        return false;
    }
};

TEST_F(VanishingPack, ACameraThatCannotBeLoadedAfterItsCheckFailsTheCommand) {
    // Camera 12's pack; no command of this process loads it before the last one, so the effect's
    // pack cache never holds it.
    const std::string pack =
        (sample->path() / "Huevista/HVProfiles/sony_slog3_sgamut3cine/sony_slog3_sgamut3cine.pack").string();
    const std::string intact = hvtest::read_file(pack);
    ASSERT_GT(intact.size(), 1000u);
    const std::string picture = work.file("out.exr");
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"removed", [&] { fs::remove(pack); }},
        {"cut short", [&] { hvtest::write_file(pack, intact.substr(0, intact.size() / 2)); }},
    };
    struct Command {
        std::vector<std::string> words;
        const char* side;
    };
    const std::vector<Command> commands = {
        {{"render", "--in", chart(), "--out", picture, "--set", "Source Camera=12", "--set", "Target Camera=21"},
         "Source Camera"},
        {{"export-lut", "--size", "16", "--set", "Source Camera=12"}, "Source Camera"},
        {{"export-lut", "--size", "16", "--set", "Source Camera=21", "--set", "Target Camera=12"}, "Target Camera"},
    };
    for (const Change& change : changes) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(change.what) + ", " + command.words.front() + " " + command.side);
            hvtest::write_file(pack, intact);
            SetAfterAssignmentsForTesting(change.apply);
            const Result result = run(command.words);
            EXPECT_EQ(result.status, 1);
            const std::string said = "huevista " + command.words.front() + ": the profile of the " + command.side +
                                     " (id 12) could not be loaded: ";
            EXPECT_EQ(result.err.rfind(said, 0), 0u) << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            EXPECT_EQ(result.out, "");
            EXPECT_FALSE(fs::exists(picture));
            EXPECT_FALSE(anyCube());
        }
    }

    // The same commands with the pack left as it is.
    hvtest::write_file(pack, intact);
    SetAfterAssignmentsForTesting(nullptr);
    for (const Command& command : commands) {
        SCOPED_TRACE(command.words.front());
        const Result result = run(command.words);
        EXPECT_EQ(result.status, 0) << result.err;
    }
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_TRUE(anyCube());
}

}  // namespace
