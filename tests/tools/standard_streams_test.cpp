// Every program of the project started with a standard stream closed ("2>&-", ">&-", "<&-"):
// the number is filled with /dev/null before anything is opened, so no file of the program takes
// it and nothing meant for the stream lands in a file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "camera_profiles/camera_pack_loader.h"
#include "platform/system/standard_streams.h"
#include "tests/command_line/huevista_process.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/sample_profiles.h"
#include "window/geometry/pick_file.h"

namespace {

bool IsDevNull(int fd) {
    struct stat opened {
    }, device{};
    return ::fstat(fd, &opened) == 0 && ::stat("/dev/null", &device) == 0 && S_ISCHR(opened.st_mode) &&
           opened.st_rdev == device.st_rdev;
}

TEST(OpenClosedStandardStreams, FillsEveryClosedNumberWithDevNull) {
    // Each set of closed streams, in a child process whose streams are its own to close. The
    // child's exit status carries one bit per fault found.
    for (int closedMask = 0; closedMask < 8; ++closedMask) {
        SCOPED_TRACE(closedMask);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int fd = 0; fd <= 2; ++fd)
                if (closedMask & (1 << fd)) ::close(fd);
            int faults = OpenClosedStandardStreams() ? 0 : 1;
            for (int fd = 0; fd <= 2; ++fd) {
                const bool wasClosed = (closedMask & (1 << fd)) != 0;
                if (StandardStreamWasClosed(fd) != wasClosed) faults |= 2;
                if (!wasClosed) continue;
                const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
                if (!IsDevNull(fd) || access != (fd == 0 ? O_RDONLY : O_WRONLY)) faults |= 4;
            }
            if (::open("/dev/null", O_RDONLY) <= 2) faults |= 8;  // the next file opened
            ::_exit(faults);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// The tools as a user runs them, each with one stream closed: each does its whole work, and every
// file it writes holds exactly what it should (a message written into one would spoil it).
TEST(ProgramsWithAClosedStandardStream, DoTheirWholeWork) {
    const sampledata::SampleProfile* missing = nullptr;
    for (const auto& profile : sampledata::sample_profiles())
        if (!profile.installed) missing = &profile;
    ASSERT_NE(missing, nullptr);
    for (int closed = 0; closed <= 2; ++closed) {
        SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
        hvtest::TempDir dir;
        const std::string support = dir.file("support");

        // The sample-data maker reads its whole folder back with the system's own readers.
        const hvtest::ProcessResult made = hvtest::RunCapturing(SAMPLE_DATA_PATH, {"--out", support}, {}, -1, {closed});
        ASSERT_EQ(made.status, 0) << made.err;

        // The utility tool installs the pack the sample data leaves out; the pack passes its checksum.
        const hvtest::ProcessResult installed = hvtest::RunCapturing(
            HVUTILITIES_PATH, {"DOWNLOAD", std::to_string(missing->id), missing->model + " - " + missing->name},
            {{"HUEVISTA_SUPPORT_DIR", support}}, -1, {closed});
        EXPECT_EQ(installed.status, 0) << installed.err;
        EXPECT_NO_THROW(camerapack::loader().load(support + "/Huevista/HVProfiles/" + missing->pack + "/" +
                                                  missing->pack + ".pack"));

#ifdef COLOUR_PICKER_PATH
        // The colour picker leaves a pick of exactly four numbers.
        const hvtest::ProcessResult picked =
            hvtest::RunCapturing(COLOUR_PICKER_PATH, {"-source", "--colour", "0.25,0.5,0.75"},
                                 {{"HUEVISTA_PICK_DIR", dir.path().string()}}, -1, {closed});
        EXPECT_EQ(picked.status, 0) << picked.err;
        pick_file::Pick pick;
        const std::string text = hvtest::read_file(dir.file("HV_SourceColor.txt"));
        EXPECT_TRUE(pick_file::parsePickText(text, pick)) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 3) << text;
        EXPECT_EQ(pick.colour.y, 0.5f);
#endif
    }
}

}  // namespace
