// Temporary files: removed by a signal that ends the process while they are held, and those no
// process writes any more (their lock can be taken) removed from a folder, never anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "resources/file_functions.h"
#include "resources/temporary_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A process that makes a temporary with create_held_temporary and holds it until its pipe closes;
// it runs, and holds the lock, from the constructor's return to the destructor.
class LiveWriter {
public:
    explicit LiveWriter(const std::string& path) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(release[1]);
            char made = hv::files::create_held_temporary(path.c_str()) >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &made, 1);
            (void)!::read(release[0], &made, 1);  // until the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char made = 'n';
        made_ = ::read(ready[0], &made, 1) == 1 && made == 'y';
        ::close(ready[0]);
    }
    ~LiveWriter() {
        ::close(release_);
        int status = 0;
        if (child_ > 0) ::waitpid(child_, &status, 0);
    }
    bool made() const { return made_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool made_ = false;
};

// Which entries a sweep of packs' temporaries removes: only files of ours that nobody writes any
// more, whatever process id their name carries (the writer may run in another PID namespace, and
// the one that left a file may have its id reused).
TEST(StaleTemporaries, OnlyUnlockedRegularFilesOfOursAreRemoved) {
    hvtest::TempDir folder, elsewhere;
    hvtest::write_file(elsewhere.file("target"), "keep");
    const std::string ours = "a.pack.huevista-tmp-";

    hvtest::write_file(folder.file(ours + "999999999-0-0000beef"), "left by a killed install");
    hvtest::write_file(folder.file(ours + "1-1-0000beef"), "left by a killed install, its id reused");
    const LiveWriter writer(folder.file(ours + "999999999-2-0000beef"));
    ASSERT_TRUE(writer.made());
    ASSERT_EQ(::symlink(elsewhere.file("target").c_str(), folder.file(ours + "3-3-0000beef").c_str()), 0);
    fs::create_directory(folder.file(ours + "4-4-0000beef"));
    ASSERT_EQ(::mkfifo(folder.file(ours + "5-5-0000beef").c_str(), 0600), 0);
    hvtest::write_file(folder.file("a.pack"), "the pack");
    hvtest::write_file(folder.file(ours + "6-beef"), "not our name");
    hvtest::write_file(folder.file("notes.txt.tmp-999999998-0-0000beef"), "another program's");

    const std::size_t removed = hv::files::remove_stale_temporaries(
        folder.path().c_str(), [](std::string_view name) { return hv::files::is_temporary_beside(name, ""); });
    EXPECT_EQ(removed, 2u);
    std::vector<std::string> expected = {"a.pack",
                                         ours + "3-3-0000beef",
                                         ours + "4-4-0000beef",
                                         ours + "5-5-0000beef",
                                         ours + "6-beef",
                                         ours + "999999999-2-0000beef",
                                         "notes.txt.tmp-999999998-0-0000beef"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
    EXPECT_EQ(hvtest::read_file(elsewhere.file("target")), "keep");
}

// A temporary's name fits a folder entry whatever the final name's length, cut at a character's
// boundary, and a file of the longest legal name is written through it.
TEST(StaleTemporaries, TemporaryNamesFitAFolderEntry) {
    std::string accents;  // 124 two-byte characters
    for (int i = 0; i < 124; ++i) accents += "\xc3\xa9";
    // With one byte or two before the accents, one of the two names is cut inside a character
    // whatever the length of the process id.
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"short", "a.cube"},
        {"255 bytes", std::string(250, 'n') + ".pack"},
        {"254 bytes of two-byte characters", "x" + accents + ".pack"},
        {"255 bytes of two-byte characters", "xx" + accents + ".pack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string temporary = hv::files::temporary_beside_name(c.name, 7, 0xbeef);
        EXPECT_LE(temporary.size(), hv::files::kMaxFileNameBytes);
        EXPECT_TRUE(hv::files::is_temporary_beside(temporary, ""));
        const std::string kept = temporary.substr(0, temporary.find(".huevista-tmp-"));
        EXPECT_EQ(c.name.compare(0, kept.size(), kept), 0);
        // Never half a character: the kept part ends where a character of the name ends.
        EXPECT_TRUE(kept.size() == c.name.size() || (static_cast<unsigned char>(c.name[kept.size()]) & 0xC0) != 0x80);

        hvtest::TempDir folder;
        const unsigned char data[] = {'n', 'e', 'w'};
        char err[kFileMessageSize] = {};
        EXPECT_EQ(WriteDataToFile(folder.file(c.name).c_str(), data, 3, err), 0) << err;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{c.name});
    }
}

// A process ended by a signal removes the temporaries it held, keeps the file it had already
// renamed into place, and ends as the signal asks: every signal whose default action ends it.
TEST(StaleTemporaries, ASignalRemovesHeldTemporariesAndEndsTheProcess) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGRTMIN + 2}) {
        SCOPED_TRACE(signal);
        hvtest::TempDir folder;
        const pid_t child = ::fork();
        if (child == 0) {
            // A signal the test runner ignores would stay ignored: give it its default action. (A
            // handler an earlier test installed in this process stays, as the child inherits it.)
            const struct rlimit noCore = {0, 0};  // SIGQUIT and SIGXCPU would dump one
            ::setrlimit(RLIMIT_CORE, &noCore);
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
