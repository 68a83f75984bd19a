#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "global_record/gd_huevista.h"
#include "global_record/log_rotation.h"
#include "platform/log/shr_log.h"
#include "tests/support/failing_reads.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A log folder in a temporary home, and run log names counted in seconds from one start time.
class LogRotation : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = home_.path().string() + "/Huevista/Logs/";
        fs::create_directories(folder_);
    }
    void TearDown() override { shrResetLogForTesting(); }

    // The run log name of the start 2024-03-05 07:08:09 plus `seconds` (field arithmetic, no time zone).
    std::string runLog(long seconds) const {
        std::tm start{};
        start.tm_year = 2024 - 1900;
        start.tm_mon = 2;
        start.tm_mday = 5;
        start.tm_hour = 7;
        start.tm_min = 8;
        start.tm_sec = 9;
        std::time_t t = timegm(&start) + seconds;
        std::tm fields{};
        gmtime_r(&t, &fields);
        return folder_ + RunLogFileName(fields);
    }
    std::string numbered(int n) const {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", n);
        return folder_ + std::string(kLogPrefix) + digits + ".txt";
    }
    static void write(const std::string& path, const std::string& text) { hvtest::write_file(path, text); }
    static void writeLines(const std::string& path, long lines, const std::string& word = "x") {
        std::ofstream out(path);
        for (long i = 0; i < lines; ++i) out << word << '\n';
    }
    static std::string read(const std::string& path) { return hvtest::read_file(path); }
    static long lines(const std::string& path) {
        const std::string text = read(path);
        return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }
    static std::string name(const std::string& path) { return fs::path(path).filename().string(); }
    // File name -> contents of the whole folder (links and folders by their kind).
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            std::string& held = files[entry.path().filename().string()];
            if (entry.is_symlink())
                held = "<link to " + fs::read_symlink(entry.path()).string() + ">";
            else
                held = entry.is_regular_file() ? read(entry.path().string()) : "<dir>";
        }
        return files;
    }

    hvtest::TempDir home_;
    std::string folder_;
};

TEST_F(LogRotation, NothingHappensWithoutAnEarlierLogAtLeastAMinuteOld) {
    const std::string live = runLog(0);
    write(live, "live\n");
    auto before = snapshot();
    RotateLogsThreadMain(folder_, live);
    EXPECT_EQ(snapshot(), before);  // only this run's log

    write(runLog(-59), "earlier\n");
    before = snapshot();
    RotateLogsThreadMain(folder_, live);
    EXPECT_EQ(snapshot(), before);  // 59 seconds is too recent

    write(runLog(30), "clock set back\n");  // this run's log sorts before the newest: negative age
    fs::remove(runLog(-59));
    write(runLog(-3600), "old\n");
    before = snapshot();
    RotateLogsThreadMain(folder_, live);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LogRotation, AMinuteOldLogIsFoldedIntoANewFirstNumberedLog) {
    const std::string live = runLog(0);
    write(live, "live\n");
    const std::string earlier = runLog(-60);
    write(earlier, "one\ntwo without end");
    RotateLogsThreadMain(folder_, live);
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_EQ(read(numbered(1)), name(earlier) + "\none\ntwo without end\n");
    EXPECT_EQ(read(live), "live\n");
}

TEST_F(LogRotation, FullLastNumberedLogOverflowsIntoNewOneThenFiveAreKept) {
    const std::string live = runLog(0);
    write(live, "live\n");
    for (int n = 1; n <= 4; ++n) write(numbered(n), "numbered " + std::to_string(n) + "\n");
    writeLines(numbered(5), 499999);
    const std::string first = runLog(-200), second = runLog(-100);
    write(first, "first\n");
    write(second, "second\n");

    RotateLogsThreadMain(folder_, live);

    // The count is tested before each run log: 05 takes the first and then holds 500000 counted
    // lines, so the second starts 06; then 01 goes and 02..06 become 01..05.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(fs::exists(numbered(6)));
    EXPECT_EQ(read(numbered(1)), "numbered 2\n");
    EXPECT_EQ(read(numbered(3)), "numbered 4\n");
    EXPECT_EQ(lines(numbered(4)), 499999 + 2);
    EXPECT_EQ(read(numbered(4)).substr(499999 * 2), name(first) + "\nfirst\n");
    EXPECT_EQ(read(numbered(5)), name(second) + "\nsecond\n");
    EXPECT_EQ(read(live), "live\n");
}

TEST_F(LogRotation, LastNumberedLogWithHalfAMillionLinesIsNotATarget) {
    const std::string live = runLog(0);
    write(live, "live\n");
    for (int n = 1; n <= 4; ++n) write(numbered(n), "numbered " + std::to_string(n) + "\n");
    writeLines(numbered(5), 500000);
    const std::string earlier = runLog(-100);
    write(earlier, "earlier\n");

    RotateLogsThreadMain(folder_, live);

    EXPECT_EQ(lines(numbered(4)), 500000);
    EXPECT_EQ(read(numbered(5)), name(earlier) + "\nearlier\n");
    EXPECT_EQ(read(numbered(1)), "numbered 2\n");
    EXPECT_FALSE(fs::exists(numbered(6)));
}

TEST_F(LogRotation, GapInTheNumbersIsClosedAfterAppendingToTheLast) {
    const std::string live = runLog(0);
    write(live, "live\n");
    write(numbered(1), "one\n");
    write(numbered(3), "three\n");
    const std::string earlier = runLog(-100);
    write(earlier, "earlier\n");

    RotateLogsThreadMain(folder_, live);

    EXPECT_EQ(read(numbered(1)), "one\n");
    EXPECT_EQ(read(numbered(2)), "three\n" + name(earlier) + "\nearlier\n");
    EXPECT_FALSE(fs::exists(numbered(3)));
}

TEST_F(LogRotation, NewNumberedLogComesAfterTheHighestNumberInUse) {
    // 01 and 03 present, 03 full: the new log is not "two logs + 1" = 03, which would pass its
    // line limit, but 04; the renumbering then closes the gap.
    const std::string live = runLog(0);
    write(live, "live\n");
    write(numbered(1), "one\n");
    writeLines(numbered(3), 500000, "3");
    const std::string earlier = runLog(-100);
    write(earlier, "earlier\n");

    RotateLogsThreadMain(folder_, live);

    EXPECT_EQ(read(numbered(1)), "one\n");
    EXPECT_EQ(lines(numbered(2)), 500000);
    EXPECT_EQ(read(numbered(2)).substr(0, 2), "3\n");
    EXPECT_EQ(read(numbered(3)), name(earlier) + "\nearlier\n");
    EXPECT_FALSE(fs::exists(numbered(4)));
}

TEST_F(LogRotation, OverflowDuringTheFoldAlsoTakesTheNumberAfterTheHighest) {
    // 01 and 03 present: "two logs + 1" would name the overflow log 03, the full log itself.
    const std::string live = runLog(0);
    write(live, "live\n");
    write(numbered(1), "one\n");
    writeLines(numbered(3), 499999, "3");
    const std::string first = runLog(-200), second = runLog(-100);
    write(first, "first\n");
    write(second, "second\n");

    RotateLogsThreadMain(folder_, live);

    // 03 takes the first run log and is then full; the second starts 04, which becomes 03.
    EXPECT_EQ(read(numbered(1)), "one\n");
    EXPECT_EQ(lines(numbered(2)), 499999 + 2);
    EXPECT_EQ(read(numbered(2)).substr(499999 * 2), name(first) + "\nfirst\n");
    EXPECT_EQ(read(numbered(3)), name(second) + "\nsecond\n");
    EXPECT_FALSE(fs::exists(numbered(4)));
}

TEST_F(LogRotation, RotationThatFoldsNothingMakesNoNumberedLogAndDeletesNone) {
    // 05 is full and the only earlier run log is still written by a running process: a new 06
    // made for nothing would push 01 out.
    const std::string live = runLog(0);
    write(live, "live\n");
    for (int n = 1; n <= 4; ++n) write(numbered(n), "numbered " + std::to_string(n) + "\n");
    writeLines(numbered(5), 500000);
    const std::string running = runLog(-300);
    write(running, "still written\n");
    const int fd = ::open(running.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);

    RotateLogsThreadMain(folder_, live);
    ::close(fd);

    for (int n = 1; n <= 4; ++n) EXPECT_EQ(read(numbered(n)), "numbered " + std::to_string(n) + "\n") << n;
    EXPECT_EQ(lines(numbered(5)), 500000);
    EXPECT_FALSE(fs::exists(numbered(6)));
    EXPECT_EQ(read(running), "still written\n");
}

TEST_F(LogRotation, RotationLeavesTheFolderAloneWhileAnotherHoldsTheLock) {
    const std::string live = runLog(0);
    write(live, "live\n");
    const std::string earlier = runLog(-100);
    write(earlier, "earlier\n");
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // another process's rotation under way

    RotateLogsThreadMain(folder_, live);
    EXPECT_TRUE(fs::exists(earlier));
    EXPECT_FALSE(fs::exists(numbered(1)));

    ::close(fd);
    RotateLogsThreadMain(folder_, live);
    EXPECT_FALSE(fs::exists(earlier));
    // The lock is the folder's own: the rotation leaves nothing but the logs behind.
    EXPECT_EQ(snapshot(), (std::map<std::string, std::string>{{name(live), "live\n"},
                                                              {name(numbered(1)), name(earlier) + "\nearlier\n"}}));
}

TEST_F(LogRotation, LinksPlantedUnderLogNamesAreNeverFollowed) {
    // Whatever a link under a log's name points at is neither read, written, created nor
    // deleted; the link itself stays, and the real run logs are folded around it.
    const std::string outside = home_.path().string() + "/outside";
    fs::create_directories(outside);
    const std::string secret = outside + "/secret", victim = outside + "/victim", fresh = outside + "/fresh";
    struct Case {
        const char* what;
        std::string link;    // the planted name
        std::string points;  // what it points at
    };
    const Case cases[] = {
        {"as the last numbered log", numbered(1), victim},
        {"as an earlier run log", runLog(-300), secret},
        {"as a run log to a missing file", runLog(-250), fresh},
        {"as the old rotation lock file", folder_ + "rotation.lock", fresh + ".lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::remove_all(outside);
        fs::create_directories(folder_);
        fs::create_directories(outside);
        write(secret, "private text\n");
        write(victim, "victim\n");
        const std::string live = runLog(0);
        write(live, "live\n");
        const std::string earlier = runLog(-100);
        write(earlier, "earlier\n");
        fs::create_symlink(c.points, c.link);

        RotateLogsThreadMain(folder_, live);

        EXPECT_EQ(read(secret), "private text\n");
        EXPECT_EQ(read(victim), "victim\n");
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_FALSE(fs::exists(fresh + ".lock"));
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_FALSE(fs::exists(earlier));
        bool folded = false;
        for (const auto& [file, text] : snapshot())
            if (text.find(name(earlier) + "\nearlier\n") != std::string::npos) folded = true;
        EXPECT_TRUE(folded);
        for (const auto& [file, text] : snapshot()) EXPECT_EQ(text.find("private text"), std::string::npos) << file;
    }
}

TEST_F(LogRotation, NamesOutsideBothPatternsAreNeitherFoldedNorDeleted) {
    const std::string live = runLog(0);
    write(live, "live\n");
    const std::string threeDigits = folder_ + std::string(kLogPrefix) + "001.txt";
    std::string capitals = runLog(-500);
    capitals.replace(capitals.size() - 4, 4, ".TXT");
    const std::string other = folder_ + "notes.txt";
    for (const auto& path : {threeDigits, capitals, other}) write(path, "keep\n");
    write(runLog(-100), "earlier\n");

    RotateLogsThreadMain(folder_, live);

    for (const auto& path : {threeDigits, capitals, other}) EXPECT_EQ(read(path), "keep\n") << path;
    EXPECT_EQ(read(numbered(1)), name(runLog(-100)) + "\nearlier\n");
}

TEST_F(LogRotation, LogOfAnotherRunningProcessIsLeftAlone) {
    const std::string live = runLog(0);
    write(live, "live\n");
    const std::string running = runLog(-300), ended = runLog(-200);
    write(running, "still written\n");
    write(ended, "ended\n");
    // What the log call of a running process holds on its file.
    const int fd = ::open(running.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);

    RotateLogsThreadMain(folder_, live);

    EXPECT_EQ(read(running), "still written\n");
    EXPECT_EQ(read(numbered(1)), name(ended) + "\nended\n");
    ::close(fd);

    // Once that process has ended, a later rotation folds it.
    RotateLogsThreadMain(folder_, live);
    EXPECT_FALSE(fs::exists(running));
    EXPECT_EQ(read(numbered(1)), name(ended) + "\nended\n" + name(running) + "\nstill written\n");
}

TEST_F(LogRotation, TheLogCallAppendsToALogOfTheSameName) {
    // A second process started in the same second logs under the same name: its lines follow
    // the first's instead of overwriting them.
    const std::string shared = runLog(0);
    write(shared, "first process\n");
    shrSetLogFileName(shared.c_str());
    shrLog("second %s\n", "process");
    shrLog("and more\n");
    EXPECT_EQ(read(shared), "first process\nsecond process\nand more\n");
}

TEST_F(LogRotation, TheLogCallEndsEveryMessageItsLine) {
    const std::string log = runLog(0);
    shrSetLogFileName(log.c_str());
    shrLog("Set backing view as delegate");
    shrLog("Destroying global data structures");
    shrLog("%s", "ends its own line\n");
    shrLog("%s", "");  // nothing to write: no empty line either
    shrLog("Error creating new remote window: %s", "refused");
    EXPECT_EQ(read(log),
              "Set backing view as delegate\nDestroying global data structures\nends its own line\n"
              "Error creating new remote window: refused\n");
}

TEST_F(LogRotation, TheLogCallWritesOnlyIntoARegularFile) {
    // Names planted where a run's log is to go (the next seconds' run-log names): the log goes
    // to standard output only, said once, and nothing behind the name is written or created.
    const std::string outside = home_.path().string() + "/outside";
    const std::string victim = outside + "/victim", fresh = outside + "/fresh";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a link to a file", [&](const std::string& path) { fs::create_symlink(victim, path); }},
        {"a link to a missing file", [&](const std::string& path) { fs::create_symlink(fresh, path); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    int second = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(outside);
        fs::create_directories(outside);
        write(victim, "victim\n");
        const std::string path = runLog(second++);
        c.plant(path);
        shrSetLogFileName(path.c_str());
        testing::internal::CaptureStdout();
        shrLog("first\n");
        shrLog("second\n");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "first\nLog file " + path + " is not a regular file: logging to standard output only\nsecond\n");
        EXPECT_EQ(read(victim), "victim\n");
        EXPECT_FALSE(fs::exists(fresh));
    }
}

TEST_F(LogRotation, TheLogCallMarksItsFileAsLiveForOtherProcessesRotations) {
    // This process logs into an earlier run's name; a rotation that does not exclude it (as
    // another process's would not) must still leave it alone while it is being written.
    const std::string written = runLog(-300);
    shrSetLogFileName(written.c_str());
    shrLog("first\n");
    const std::string other = runLog(0);
    write(other, "other process\n");

    RotateLogsThreadMain(folder_, other);
    shrLog("second\n");
    EXPECT_EQ(read(written), "first\nsecond\n");
    EXPECT_FALSE(fs::exists(numbered(1)));  // nothing was folded: no numbered log is made

    shrResetLogForTesting();  // the file is closed: the lock goes with it
    RotateLogsThreadMain(folder_, other);
    EXPECT_FALSE(fs::exists(written));
    EXPECT_EQ(read(numbered(1)), name(written) + "\nfirst\nsecond\n");
}

TEST_F(LogRotation, RunLogThatCannotBeReadIsNeverDeleted) {
    const std::string live = runLog(0);
    write(live, "live\n");
    const std::string unreadable = runLog(-300);
    write(unreadable, "one\ntwo\n");
    const std::string folder = runLog(-200);
    fs::create_directory(folder);  // not a regular file: no run log at all

    // The disk fails every read of the run log while this rotation folds it: whatever reached the
    // numbered log (its header) is a duplicate, and the run log stays whole.
    if (!hvtest::RunWithFailingReads([&] { RotateLogsThreadMain(folder_, live); }))
        GTEST_SKIP() << "this system refuses a seccomp filter, so no read can be made to fail";
    EXPECT_EQ(read(unreadable), "one\ntwo\n");
    EXPECT_EQ(read(numbered(1)).find("one"), std::string::npos);

    // Once it reads again, a later rotation folds it.
    RotateLogsThreadMain(folder_, live);
    EXPECT_FALSE(fs::exists(unreadable));
    EXPECT_EQ(read(numbered(1)), name(unreadable) + "\n" + name(unreadable) + "\none\ntwo\n");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(read(live), "live\n");
}

TEST_F(LogRotation, MissingLogFolderEndsTheRotationWithTheListingError) {
    fs::remove_all(folder_);
    std::string listingError;
    try {
        fs::directory_iterator{folder_};
    } catch (const fs::filesystem_error& e) {
        listingError = e.what();
    }
    ASSERT_FALSE(listingError.empty());
    const std::string log = home_.path().string() + "/elsewhere.log";
    shrSetLogFileName(log.c_str());

    RotateLogsThreadMain(folder_, runLog(0));  // throws nothing

    EXPECT_FALSE(fs::exists(folder_));
    EXPECT_EQ(read(log), listingError + "\n");
}

TEST_F(LogRotation, DetachedRotationLeavesTheLiveLogBeingWritten) {
    const std::string live = runLog(0);
    shrSetLogFileName(live.c_str());
    shrLog("Huevista VEVE %f\n", 1.22);
    const std::string earlier = runLog(-100);
    write(earlier, "earlier\n");

    GDHuevista gd;
    gd.rotate_logs(folder_, live);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::exists(earlier) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    EXPECT_FALSE(fs::exists(earlier));
    shrLog("second line\n");
    EXPECT_EQ(read(live), "Huevista VEVE 1.220000\nsecond line\n");
}

TEST(ConvertLogFilenameToTime, ReadsTheTimeWhateverTheFolder) {
    const std::time_t a = convert_log_filename_to_time("/any/where/HuevistaVEVE-log-2024-03-05-07-08-09.txt");
    const std::time_t b = convert_log_filename_to_time("HuevistaVEVE-log-2024-03-05-07-09-10.txt");
    EXPECT_EQ(b - a, 61);
    std::tm fields{};
    localtime_r(&a, &fields);
    EXPECT_EQ(fields.tm_year, 124);
    EXPECT_EQ(fields.tm_mday, 5);
}

TEST(ConvertLogFilenameToTime, RejectsOtherNames) {
    for (const char* path : {"HuevistaVEVE-log-01.txt", "HuevistaVEVE-log-2024-03-05-07-08-09.TXT",
                             "HuevistaVEVE-log-2024-03-05-07-08-09.txt.bak", ""}) {
        try {
            convert_log_filename_to_time(path);
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid filename format.");
        }
    }
}

TEST(RunLogFileName, FormatsTheStartTime) {
    std::tm start{};
    start.tm_year = 124;
    start.tm_mon = 2;
    start.tm_mday = 5;
    start.tm_hour = 7;
    start.tm_min = 8;
    start.tm_sec = 9;
    EXPECT_EQ(RunLogFileName(start), "HuevistaVEVE-log-2024-03-05-07-08-09.txt");
}

}  // namespace
