/*
 * Checks the text files through which a picked colour is handed over: parsing and formatting the
 * text, reading a file under a given clock, writing one, and choosing its path. Text has the form
 * time:r:g:b, and the time against the caller's clock decides whether a read takes the pick. A
 * taken pick deletes its file, while the refused files checked here stay where they are. The clock
 * is passed in as a plain number, so every age in these tests is exact and no test has to wait.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "window/geometry/pick_file.h"

namespace {

using namespace pick_file;

TEST(ParsePickText, FourFiniteFieldsMakeAPick) {
    struct Case {
        const char* text;
        bool ok;
        double time;
        float r, g, b;
    };
    // Each field gives the number it starts with, so 0.2x reads as 0.2, and text after the fourth
    // field is ignored. 1e39 fits a double but exceeds the largest float, about 3.4e38, so a
    // colour has to be finite after narrowing, not just as parsed.
    const Case cases[] = {
        {"1234.567:0.25:0.5:0.75", true, 1234.567, 0.25f, 0.5f, 0.75f},
        {" 10: 0.1:0.2x:1\n", true, 10.0, 0.1f, 0.2f, 1.0f},  // leading numeric text of each field
        {"10:0.1:0.2:0.3:extra", true, 10.0, 0.1f, 0.2f, 0.3f},
        {"10:-.5:+1.5e-1:2E0", true, 10.0, -0.5f, 0.15f, 2.0f},
        {"10:abc:0.2:0.3", true, 10.0, 0.0f, 0.2f, 0.3f},  // no number reads as 0
        {"10:0.1:0.2", false, 0, 0, 0, 0},                 // fewer than four fields
        {"", false, 0, 0, 0, 0},
        {"1e999:0.1:0.2:0.3", false, 0, 0, 0, 0},  // time not finite
        {"10:1e39:0.2:0.3", false, 0, 0, 0, 0},    // not finite in single precision
        {"10:0.1:0.2:-1e300", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Pick pick;
        ASSERT_EQ(parsePickText(c.text, pick), c.ok);
        // Rejected texts carry placeholder zeros in the table, so their fields are not compared.
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(pick.time, c.time);
        EXPECT_FLOAT_EQ(pick.colour.x, c.r);
        EXPECT_FLOAT_EQ(pick.colour.y, c.g);
        EXPECT_FLOAT_EQ(pick.colour.z, c.b);
    }
}

// The colours are compared with exact equality: 0.1 and 1/3 have no exact binary form and
// 0.99999994 is the float just below 1, so printing too few digits would change at least one of
// them.
TEST(FormatPickText, RoundTripsExactly) {
    const Pick pick{98765.432, {0.1f, 1.0f / 3.0f, 0.99999994f}};
    const std::string text = formatPickText(pick);
    EXPECT_EQ(text.substr(0, 10), "98765.432:");
    Pick back;
    ASSERT_TRUE(parsePickText(text, back));
    EXPECT_DOUBLE_EQ(back.time, 98765.432);
    EXPECT_EQ(back.colour.x, pick.colour.x);
    EXPECT_EQ(back.colour.y, pick.colour.y);
    EXPECT_EQ(back.colour.z, pick.colour.z);
}

class PickFileRead : public testing::Test {
protected:
    hvtest::TempDir dir;
    // Initialised from dir, so it must stay declared after it. Each test gets a new fixture and
    // with it a directory of its own.
    std::string path = dir.file("HV_TargetColor.txt");
};

TEST_F(PickFileRead, AbsentFileKeepsThePollQuiet) { EXPECT_EQ(readPickFile(path, 100.0).status, ReadStatus::absent); }

TEST_F(PickFileRead, FreshPickIsTakenAndDeleted) {
    hvtest::write_file(path, "98.0:0.25:0.5:0.75");
    // The age is 102.9 - 98.0 = 4.9 seconds, just inside the five-second limit.
    const ReadResult result = readPickFile(path, 102.9);
    ASSERT_EQ(result.status, ReadStatus::picked);
    EXPECT_FLOAT_EQ(result.pick.colour.y, 0.5f);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PickFileRead, FileFiveSecondsOldIsStaleAndStays) {
    // An age of exactly 5.0 is already stale, so the limit itself is excluded.
    for (double age : {5.0, 6.0}) {
        hvtest::write_file(path, "100.0:0.25:0.5:0.75");
        EXPECT_EQ(readPickFile(path, 100.0 + age).status, ReadStatus::stale) << age;
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

TEST_F(PickFileRead, MalformedTextIsNoPick) {
    hvtest::write_file(path, "100.0:0.25:0.5");
    EXPECT_EQ(readPickFile(path, 100.0).status, ReadStatus::malformed);
    hvtest::write_file(path, "100.0:nan:0.5:0.5");  // "nan" has no leading number: reads 0
    EXPECT_EQ(readPickFile(path, 100.0).status, ReadStatus::picked);
}

TEST_F(PickFileRead, OnlyABoundedRegularFileIsRead) {
    // A symbolic link is not followed, even to a good pick.
    const std::string elsewhere = dir.file("elsewhere.txt");
    hvtest::write_file(elsewhere, "100.0:0.25:0.5:0.75");
    ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
    ReadResult result = readPickFile(path, 100.0);
    // A link gives failed rather than absent, and its message must not be empty.
    EXPECT_EQ(result.status, ReadStatus::failed);
    EXPECT_FALSE(result.message.empty());
    EXPECT_TRUE(std::filesystem::exists(elsewhere));
    ::unlink(path.c_str());

    // A pipe does not block the reader.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opening a pipe that has no writer normally waits for one, so a blocking open would hang the
    // test here instead of failing it.
    EXPECT_EQ(readPickFile(path, 100.0).status, ReadStatus::failed);
    ::unlink(path.c_str());

    std::filesystem::create_directory(path);
    EXPECT_EQ(readPickFile(path, 100.0).status, ReadStatus::failed);
    std::filesystem::remove(path);

    // The pick text is 19 characters long, so this file is 19 bytes over the limit. The next one
    // is padded to exactly kMaxPickFileSize and is accepted, its trailing spaces ignored by the
    // parser.
    hvtest::write_file(path, "100.0:0.25:0.5:0.75" + std::string(kMaxPickFileSize, ' '));
    EXPECT_EQ(readPickFile(path, 100.0).status, ReadStatus::failed);
    hvtest::write_file(path, "100.0:0.25:0.5:0.75" + std::string(kMaxPickFileSize - 19, ' '));
    EXPECT_EQ(readPickFile(path, 100.0).status, ReadStatus::picked);
}

TEST_F(PickFileRead, ATimeStampAheadOfTheClockIsNotTaken) {
    const struct {
        double now;
        ReadStatus status;
    } cases[] = {
        {99.999, ReadStatus::failed},  // written "after" this read
        {50.0, ReadStatus::failed},    // far ahead: would pass as fresh until the clock got there
        {100.0, ReadStatus::picked},   // the very moment of the pick
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        // Written anew for each case, since a read that takes the pick deletes the file.
        hvtest::write_file(path, "100.0:0.25:0.5:0.75");
        const ReadResult result = readPickFile(path, c.now);
        EXPECT_EQ(result.status, c.status);
        if (c.status == ReadStatus::failed) {
            EXPECT_EQ(result.message, path + ": time stamp ahead of the clock");
            EXPECT_TRUE(std::filesystem::exists(path));
        }
    }
}

TEST_F(PickFileRead, AnotherUsersFileIsNeitherTakenNorEndsThePoll) {
    // Any user id other than the one running the test will do; the second value covers a run as
    // 65534 itself.
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    // At clock 101.0 the ages are 1 and 100 seconds. The second would be stale on age alone, so
    // the expected failed status shows that ownership outranks age.
    for (const char* text : {"100.0:0.25:0.5:0.75", "1.0:0.25:0.5:0.75"}) {  // fresh, then stale
        SCOPED_TRACE(text);
        hvtest::write_file(path, text);
        // A group of -1 leaves the group unchanged. Changing the owner normally needs root, so
        // other runs skip the test.
        if (::chown(path.c_str(), other, static_cast<gid_t>(-1)) != 0)
            GTEST_SKIP() << "a file of another user cannot be made here (not run as root)";
        const ReadResult result = readPickFile(path, 101.0);
        EXPECT_EQ(result.status, ReadStatus::failed);
        EXPECT_EQ(result.message, path + ": owned by another user");
        EXPECT_TRUE(std::filesystem::exists(path));
        std::filesystem::remove(path);
    }
}

TEST_F(PickFileRead, WriterReplacesAtomicallyAndNeverThroughALink) {
    const std::string victim = dir.file("victim.txt");
    hvtest::write_file(victim, "keep");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    std::string message;
    // The link itself is replaced by a regular file; writing through it would have overwritten the
    // text in victim.txt.
    ASSERT_TRUE(writePickFile(path, {200.5, {0.1f, 0.2f, 0.3f}}, message)) << message;
    EXPECT_EQ(hvtest::read_file(victim), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    const ReadResult result = readPickFile(path, 201.0);
    // Taking the pick also deletes its file, so the directory listing below holds victim.txt alone
    // and would reveal a leftover temporary file.
    ASSERT_EQ(result.status, ReadStatus::picked);
    EXPECT_FLOAT_EQ(result.pick.colour.z, 0.3f);
    // Nothing but the two named files is left behind.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"victim.txt"});

    std::string failure;
    // The writer does not create a missing folder; it returns false and fills in the message.
    EXPECT_FALSE(writePickFile(dir.file("missing/HV_SourceColor.txt"), {1.0, {}}, failure));
    EXPECT_FALSE(failure.empty());
}

TEST(PickFilePaths, FolderIsASetting) {
    ::setenv("HUEVISTA_PICK_DIR", "/some/folder", 1);
    EXPECT_EQ(pickFilePath(Kind::source), "/some/folder/HV_SourceColor.txt");
    EXPECT_EQ(pickFilePath(Kind::target), "/some/folder/HV_TargetColor.txt");
    ::unsetenv("HUEVISTA_PICK_DIR");
    // The path changes within one process once the variable is unset, so the setting has to be
    // looked up on each call rather than remembered from the first.
    EXPECT_EQ(pickFilePath(Kind::source), "/var/tmp/HV_SourceColor.txt");
    EXPECT_STREQ(pickArgument(Kind::target), "-target");
}

}  // namespace
