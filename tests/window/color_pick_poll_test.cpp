// The pickers' poll of a pick file: a file it refuses is logged once, not at every tick.
#include "window/color_pick_poll.h"
#include "platform/log/shr_log.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Counts what the poll writes to a log file of its own. Pick file and log share one temporary
// folder, which still exists while TearDown lets go of the log.
class PickPollRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("HUEVISTA_PICK_DIR", dir.path().c_str(), 1);
        shrSetLogFileName(dir.file("window.log").c_str());
    }
    void TearDown() override {
        shrResetLogForTesting();
        ::unsetenv("HUEVISTA_PICK_DIR");
    }
    // Counts by searching for the message's text, so a change of its wording must be made here
    // too.
    int refusalsLogged() const {
        const std::string text = hvtest::read_file(dir.file("window.log"));
        int n = 0;
        for (auto at = text.find("Failed to read source color file"); at != std::string::npos;
             at = text.find("Failed to read source color file", at + 1))
            ++n;
        return n;
    }
    // The reads of a whole second of polling.
    void pollASecond(ColorPickPoll& poll) {
        math::vector3<float> colour{0.0f, 0.0f, 0.0f};
        // The clock stands still at 100.0, which puts a stamp of 5000 in the future, and the reads
        // must fail whatever was planted.
        for (int tick = 0; tick < 10; ++tick) EXPECT_FALSE(poll.read(100.0, colour));
    }
    // Sets the access and modified times without following links. The planted link points at
    // nothing, so following it would fail.
    static void setModified(const std::string& path, long seconds) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    hvtest::TempDir dir;
};

TEST_F(PickPollRefusals, EachRefusedFileIsLoggedOnce) {
    const std::string path = pick_file::pickFilePath(pick_file::Kind::source);
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a time stamp ahead of the clock", [&] { hvtest::write_file(path, "5000:0.1:0.2:0.3"); }},
        {"a link", [&] { fs::create_symlink(dir.file("elsewhere"), path); }},
        {"a folder", [&] { fs::create_directory(path); }},
        {"a file too large", [&] { hvtest::write_file(path, std::string(pick_file::kMaxPickFileSize + 1, '1')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        // The log is removed and opened again so that the count starts from zero for this case.
        fs::remove(dir.file("window.log"));
        shrSetLogFileName(dir.file("window.log").c_str());
        c.plant();
        setModified(path, 1000);
        // A new poll remembers no refusal from the case before.
        ColorPickPoll poll(pick_file::Kind::source, nullptr);
        pollASecond(poll);
        EXPECT_EQ(refusalsLogged(), 1);

        // Another file under the name (a new time stamp) is said again, once.
        setModified(path, 2000);
        pollASecond(poll);
        EXPECT_EQ(refusalsLogged(), 2);
    }
}

TEST_F(PickPollRefusals, ARefusedFileRewrittenToAnotherSizeIsSaidAgain) {
    const std::string path = pick_file::pickFilePath(pick_file::Kind::source);
    ColorPickPoll poll(pick_file::Kind::source, nullptr);
    hvtest::write_file(path, "5000:0.1:0.2:0.3");
    setModified(path, 1000);
    pollASecond(poll);
    hvtest::write_file(path, "5000:0.1:0.2:0.35");
    // The modified time is put back to 1000, so it cannot give the change away. The text has grown
    // from 16 to 17 bytes, and that must be enough for a second message.
    setModified(path, 1000);
    pollASecond(poll);
    EXPECT_EQ(refusalsLogged(), 2);
}

}  // namespace
