/*
 * Runs the downloader launch against a shell script put in the utility's place, and checks the
 * words the script received, the button states, the stored presence flags and the log. The fixture
 * lays out a temporary folder with the script, the profile folder and a small camera list, and
 * points a GlobalData record at them. A launch returns while the script may still be running, so
 * tests wait for utilityBusy to fall back to 0 before they read results. The last test calls
 * RunProgramAndWait directly, without the fixture.
 */
#include "camera_profiles/plugin_reg_funcs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "camera_profiles/camera_list.h"
#include "global_record/global_data.h"
#include "platform/log/shr_log.h"
#include "platform/system/run_program.h"
#include "tests/support/null_popup_controller.h"
#include "tests/support/temp_dir.h"

namespace {

using hvtest::TempDir;
namespace fs = std::filesystem;

// Records each call's arguments, NUL-separated, in call-N; waits while "hold" exists; then exits
// with the status in "status" ("kill" ends it with SIGKILL).
const char* kFakeTool = R"(#!/bin/sh
dir=$(dirname "$0")
n=$(ls "$dir" | grep -c '^call-')
for a in "$@"; do printf '%s\000' "$a"; done > "$dir/call-$n.tmp"
mv "$dir/call-$n.tmp" "$dir/call-$n"
while [ -f "$dir/hold" ]; do sleep 0.01; done
status=$(cat "$dir/status" 2>/dev/null || echo 0)
[ "$status" = kill ] && kill -9 $$
exit "$status"
)";

using ButtonWatcher = hvtest::DownloadButtonWatcher;

// The record points into the fixture's own camera lists, so they must stay intact until the last
// run has ended. Script calls and button states add up over a test and are not cleared between
// launches.
class Downloader : public ::testing::Test {
protected:
    Downloader() {
        fs::create_directories(tool_dir());
        hvtest::write_file(tool_dir() + "/HVUtilities", kFakeTool);
        // A freshly written file is not executable, and without this the launch could not start
        // the script.
        fs::permissions(tool_dir() + "/HVUtilities", fs::perms::owner_all);
        fs::create_directories(dir.file("HVProfiles"));
        std::snprintf(record.utilityToolPath, sizeof record.utilityToolPath, "%s",
                      (tool_dir() + "/HVUtilities").c_str());
        std::snprintf(record.profilesDir, sizeof record.profilesDir, "%s", dir.file("HVProfiles").c_str());
        // Plain addresses of members, set before the list is parsed. ParseCameras fills the same
        // objects further down, so the record sees the entries without being updated.
        record.cameraRecords = &records;
        record.cameraMap = &map;
        record.cameraIDs = &ids;
        record.controller.store(controller);
        // Ids 12 and 40 belong to the model FX 9 and 34 to Alexa. The tests use these numbers, and
        // the pack attribute gives the folder and file name to look for.
        const std::string list =
            "<manufacturers><manufacturer name=\"Sany\"><models><model name=\"FX 9\" id=\"1\"><profiles>"
            "<profile abbr=\"a\" name=\"S-Log3\" pack=\"sany_slog3\" id=\"12\" range=\"Full\"></profile>"
            "<profile abbr=\"b\" name=\"Odd\" pack=\"odd\" id=\"40\" range=\"Full\"></profile>"
            "</profiles></model><model name=\"Alexa\" id=\"2\"><profiles>"
            "<profile abbr=\"c\" name=\"LogC3\" pack=\"arro_logc3\" id=\"34\" range=\"Full\"></profile>"
            "</profiles></model></models></manufacturer></manufacturers>";
        hvtest::write_file(dir.file("list.xml"), list);
        EXPECT_EQ(ParseCameras(dir.file("list.xml").c_str(), &records, &map, &ids), 0);
        // Sends the log into the temporary folder, so a test can compare the whole file with what
        // it expects.
        shrSetLogFileName(dir.file("log.txt").c_str());
    }
    // The order matters: a run still under way uses the camera lists through the record, so they
    // are cleaned up only once it is idle. The log is reset last, so that its file name does not
    // carry over into the next test.
    ~Downloader() override {
        wait_until_idle();
        CleanupCameras(&records, &map, &ids);
        shrResetLogForTesting();
    }

    std::string tool_dir() const { return dir.file("HVUtilities.app/Contents/MacOS"); }
    // Puts a pack where the presence check looks: a folder and a file sharing the pack's name. The
    // content is a single letter, since only existence counts here.
    void install(const std::string& pack) {
        fs::create_directories(dir.file("HVProfiles/" + pack));
        hvtest::write_file(dir.file("HVProfiles/" + pack + "/" + pack + ".pack"), "x");
    }
    // Polls for at most 20 seconds, so a run that hangs fails the test instead of blocking it. The
    // assertion leaves only this helper; the calling test goes on.
    void wait_until_idle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (record.utilityBusy.load() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(record.utilityBusy.load(), 0);
    }
    // The arguments of each tool run, in order.
    std::vector<std::vector<std::string>> tool_calls() const {
        std::vector<std::vector<std::string>> calls;
        // The script numbers its calls from 0 without gaps, so the first missing number ends the
        // list. It writes to a .tmp name and renames afterwards, so a file found here is complete.
        for (int n = 0; fs::exists(tool_dir() + "/call-" + std::to_string(n)); ++n) {
            const std::string bytes = hvtest::read_file(tool_dir() + "/call-" + std::to_string(n));
            std::vector<std::string> words;
            // Every word is followed by a NUL, the last one too, so find succeeds for each.
            // "DOWNLOAD", NUL, "12", NUL gives two words, and blanks or quotes inside a word are
            // kept.
            for (std::size_t start = 0; start < bytes.size();) {
                const std::size_t end = bytes.find('\0', start);
                words.push_back(bytes.substr(start, end - start));
                start = end + 1;
            }
            calls.push_back(words);
        }
        return calls;
    }
    // Throws for an id that is not in the map. Tests that need to alter an entry cast the const
    // away.
    const CameraProfileInfo* profile(std::uint32_t id) { return static_cast<const CameraProfileInfo*>(map.at(id)); }

    TempDir dir;
    CameraRecordList records;
    CameraIDMap map;
    CameraIDList ids;
    GlobalData record;
    std::shared_ptr<ButtonWatcher> controller = std::make_shared<ButtonWatcher>();
};

// One profile to fetch, the source's or, when the source needs nothing, the target's: the tool
// gets its id and "<model> - <profile>", the profile's presence is checked after the tool ran, and
// the button stays only while it is still missing.
TEST_F(Downloader, OneProfileGivesModelAndProfileName) {
    const struct {
        const char* what;
        const char* installed;  // the pack in place when the tool ends, or null
        std::uint32_t source, target;
        std::vector<std::string> call;
        std::uint32_t checked;  // the profile whose presence is stored
        bool stillMissing;
    } cases[] = {
        {"the source", "sany_slog3", 12, 0, {"DOWNLOAD", "12", "FX 9 - S-Log3"}, 12, false},
        {"the target only", nullptr, 1, 34, {"DOWNLOAD", "34", "Alexa - LogC3"}, 34, true},
    };
    // Both cases share one fixture, so the number of calls and button states must grow by exactly
    // one each time.
    std::size_t runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Placed before the launch, because the script downloads nothing itself. The check after
        // the run then finds the pack as if it had just been fetched.
        if (c.installed) install(c.installed);
        PluginRegFuncs::LaunchDownloader(&record, c.source, c.target);
        wait_until_idle();
        ++runs;
        ASSERT_EQ(tool_calls().size(), runs);
        EXPECT_EQ(tool_calls().back(), c.call);
        ASSERT_EQ(controller->seen().size(), runs);
        EXPECT_EQ(controller->seen().back(), c.stillMissing);
        EXPECT_EQ(profile(c.checked)->in_filesystem.load(), c.stillMissing ? 0 : 1);
    }
}

TEST_F(Downloader, TwoProfilesStopCheckingAtTheFirstMissing) {
    install("arro_logc3");
    // 5 is neither of the answers that a check stores, 0 or 1, so it survives only if the profile
    // is not checked at all. The pack of 34 is installed, so a check would have stored 1.
    const_cast<CameraProfileInfo*>(profile(34))->in_filesystem.store(5);
    PluginRegFuncs::LaunchDownloader(&record, 12, 34);
    wait_until_idle();
    EXPECT_EQ(tool_calls(), (std::vector<std::vector<std::string>>{{"DOWNLOAD", "12", "34", "Mutiple Profiles"}}));
    EXPECT_EQ(controller->seen(), std::vector<bool>{true});
    EXPECT_EQ(profile(34)->in_filesystem.load(), 5);  // not checked once 12 was missing

    install("sany_slog3");
    // The same id twice still counts as two profiles: both are passed on and the general title is
    // used instead of the model and profile name.
    PluginRegFuncs::LaunchDownloader(&record, 12, 12);
    wait_until_idle();
    EXPECT_EQ(tool_calls().back(), (std::vector<std::string>{"DOWNLOAD", "12", "12", "Mutiple Profiles"}));
    EXPECT_EQ(controller->seen(), (std::vector<bool>{true, false}));
}

TEST_F(Downloader, NothingToFetchHidesTheButtonAtOnce) {
    PluginRegFuncs::LaunchDownloader(&record, 0, 1);
    // Read without waiting: with ids that need no profile, nothing is started and the button is
    // told to hide within the call itself.
    EXPECT_EQ(record.utilityBusy.load(), 0);
    EXPECT_EQ(controller->seen(), std::vector<bool>{false});
    EXPECT_TRUE(tool_calls().empty());

    PluginRegFuncs::LaunchDownloader(&record, 99, 0);  // not in the camera list
    EXPECT_EQ(record.utilityBusy.load(), 0);
    EXPECT_TRUE(tool_calls().empty());
}

TEST_F(Downloader, SecondLaunchWhileTheToolRunsDoesNothing) {
    // The script loops for as long as this file exists, which keeps the first run busy until the
    // test removes it.
    hvtest::write_file(tool_dir() + "/hold", "");
    PluginRegFuncs::LaunchDownloader(&record, 12, 0);
    // The flag is already set when the launch returns, which is what lets a second launch see that
    // one is under way.
    EXPECT_EQ(record.utilityBusy.load(), 1);
    while (tool_calls().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    PluginRegFuncs::LaunchDownloader(&record, 34, 0);
    // On its own this call would hide the button. While a run is active it must not, so the only
    // state recorded at the end is the one from the first run.
    PluginRegFuncs::LaunchDownloader(&record, 0, 0);
    fs::remove(tool_dir() + "/hold");
    wait_until_idle();
    EXPECT_EQ(tool_calls().size(), 1u);
    EXPECT_EQ(controller->seen(), std::vector<bool>{true});
}

TEST_F(Downloader, NameWithQuotesBlanksAndDollarIsOneArgument) {
    // A camera list value cannot hold a double quote, so the record is given one directly.
    std::strcpy(const_cast<CameraProfileInfo*>(profile(40))->profile_name, "Say \"cheese\" for $HOME; `id` 'x' *");
    PluginRegFuncs::LaunchDownloader(&record, 40, 0);
    wait_until_idle();
    // Has to hold before the first call is indexed below.
    ASSERT_EQ(tool_calls().size(), 1u);
    EXPECT_EQ(tool_calls()[0],
              (std::vector<std::string>{"DOWNLOAD", "40", "FX 9 - Say \"cheese\" for $HOME; `id` 'x' *"}));
}

// The case that deletes the script stands last, as later cases would have nothing to run. A signal
// is reported as 128 plus its number, so SIGKILL gives 128 + 9 = 137, and a program that cannot be
// found gives 127.
TEST_F(Downloader, FailingToolIsLoggedAndLeavesTheButton) {
    struct Case {
        const char* status;  // written to the fake tool's status file, or null to remove the tool
        const char* err;
    } cases[] = {{"3", "3"}, {"kill", "137"}, {nullptr, "127"}};
    // Grows with each case, because the log file is appended to and compared as a whole at the
    // end. Any additional line would fail the test too.
    std::string expected_log;
    for (const auto& c : cases) {
        if (c.status)
            hvtest::write_file(tool_dir() + "/status", c.status);
        else
            fs::remove(tool_dir() + "/HVUtilities");
        PluginRegFuncs::LaunchDownloader(&record, 12, 0);
        wait_until_idle();
        expected_log += std::string("Error while running downloader: Failed to execute utility application. err = ") +
                        c.err + ".\nPlease contact " + kSupportContact + "\n";
    }
    EXPECT_EQ(hvtest::read_file(dir.file("log.txt")), expected_log);
    // After a failed run the button is told nothing at all, neither to stay nor to hide.
    EXPECT_TRUE(controller->seen().empty());
}

TEST_F(Downloader, PresenceCheckAcceptsAnyFileTypeAndStoresTheAnswer) {
    // A negative answer is stored as well as returned, so the flag can go from 0 to 1 once the
    // pack turns up.
    EXPECT_FALSE(PluginRegFuncs::profileInFilesystem(&record, 12));
    EXPECT_EQ(profile(12)->in_filesystem.load(), 0);
    fs::create_directories(dir.file("HVProfiles/sany_slog3/sany_slog3.pack"));  // a folder of that name
    EXPECT_TRUE(PluginRegFuncs::profileInFilesystem(&record, 12));
    EXPECT_EQ(profile(12)->in_filesystem.load(), 1);
    // An id that is not in the camera list counts as absent and raises no error.
    EXPECT_FALSE(PluginRegFuncs::profileInFilesystem(&record, 77));
}

TEST(RunProgramAndWait, ExitStatusSignalAndMissingProgram) {
    EXPECT_EQ(RunProgramAndWait("/bin/sh", {"-c", "exit 0"}), 0);
    EXPECT_EQ(RunProgramAndWait("/bin/sh", {"-c", "exit 42"}), 42);
    // The shell ends itself with signal 15, so there is no exit status to return and the result is
    // 143.
    EXPECT_EQ(RunProgramAndWait("/bin/sh", {"-c", "kill -15 $$"}), 128 + 15);
    EXPECT_EQ(RunProgramAndWait("/nonexistent/tool", {}), 127);
    // Words are not interpreted: "$0" and ";" arrive as written.
    TempDir dir;
    const std::string out = dir.file("out");
    // With -c, the first word after the script becomes $0 and the others become the arguments. The
    // output path is passed that way, and the three remaining words are printed with a bar after
    // each, so a word that was split or expanded would show.
    EXPECT_EQ(RunProgramAndWait("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$HOME", "; rm -rf x"}),
              0);
    EXPECT_EQ(hvtest::read_file(out), "a b|$HOME|; rm -rf x|");
}

}  // namespace
