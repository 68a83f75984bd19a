// Temporary files: removed by SIGINT and SIGTERM while held, and those of processes that no longer
// run removed from a folder, never anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "resources/file_functions.h"
#include "resources/temporary_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(StaleTemporaries, OnlyRegularFilesOfOursLeftByEndedProcessesAreRemoved) {
    hvtest::TempDir folder, elsewhere;
    const std::string dead = std::to_string(EndedProcess());
    const std::string alive = std::to_string(::getpid());
    hvtest::write_file(elsewhere.file("target"), "keep");

    hvtest::write_file(folder.file("a.pack.tmp-" + dead + "-0-0000beef"), "left by a killed install");
    hvtest::write_file(folder.file("a.pack.tmp-" + alive + "-1-0000beef"), "being written");
    ASSERT_EQ(::symlink(elsewhere.file("target").c_str(), folder.file("b.pack.tmp-" + dead + "-2-0000beef").c_str()),
              0);
    fs::create_directory(folder.file("c.pack.tmp-" + dead + "-3-0000beef"));
    hvtest::write_file(folder.file("a.pack"), "the pack");
    hvtest::write_file(folder.file("a.cube.tmp-" + dead + "-4-0000beef"), "another kind");
    hvtest::write_file(folder.file("a.pack.tmp-" + dead + "-5-beef"), "not our name");

    const std::size_t removed = hv::files::remove_stale_temporaries(folder.path().c_str(), [](std::string_view name) {
        return hv::files::temporary_beside_owner(name, "", ".pack");
    });
    EXPECT_EQ(removed, 1u);
    std::vector<std::string> expected = {"a.cube.tmp-" + dead + "-4-0000beef",  "a.pack",
                                         "a.pack.tmp-" + alive + "-1-0000beef", "a.pack.tmp-" + dead + "-5-beef",
                                         "b.pack.tmp-" + dead + "-2-0000beef",  "c.pack.tmp-" + dead + "-3-0000beef"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
    EXPECT_EQ(hvtest::read_file(elsewhere.file("target")), "keep");
}

// A process ended by the signal removes the temporaries it held, keeps the file it had already
// renamed into place, and ends as the signal asks.
TEST(StaleTemporaries, AnInterruptRemovesHeldTemporariesAndEndsTheProcess) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        hvtest::TempDir folder;
        const pid_t child = ::fork();
        if (child == 0) {
            // A signal the test runner ignores would stay ignored: give it its default action. (A
            // handler an earlier test installed in this process stays, as the child inherits it.)
            struct sigaction current {};
            ::sigaction(signal, nullptr, &current);
            if (current.sa_handler == SIG_IGN) {
                current.sa_handler = SIG_DFL;
                ::sigaction(signal, &current, nullptr);
            }
            char first[4096], second[4096], done[4096];
            const std::string cube = folder.file("grade.cube"), pack = folder.file("a.pack");
            if (hv::files::create_temporary_beside(cube.c_str(), first, sizeof first) < 0 ||
                hv::files::create_temporary_beside(pack.c_str(), second, sizeof second) < 0 ||
                hv::files::create_temporary_beside(pack.c_str(), done, sizeof done) < 0 ||
                hv::files::commit_temporary(done, pack.c_str()) != 0)
                ::_exit(2);
            ::kill(::getpid(), signal);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"a.pack"});
    }
}

}  // namespace
