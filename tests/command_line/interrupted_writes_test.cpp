// The program's writes under a full disk and under signals, run as a user runs it: a file that was
// not written whole never takes the output's name (nor replaces the input it was read from), an
// interrupted command leaves no temporary file behind, and temporaries of a command killed outright
// are removed by its next run.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tests/command_line/sample_data_suite.h"
#include "tests/command_line/test_images.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Noise, which no format compresses much, of that size and type.
hvtest::TestImage Noise(int width, int height, OIIO::TypeDesc type) {
    hvtest::TestImage image;
    image.width = width;
    image.height = height;
    image.channels = 3;
    image.type = type;
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    image.samples.resize(static_cast<std::size_t>(width) * height * 3);
    for (float& sample : image.samples) sample = value(generator);
    return image;
}

// Waits until an entry of the folder has `part` in its name; false after `limit`.
bool WaitForEntry(const fs::path& folder, const std::string& part, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().filename().string().find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(200us);
    }
    return false;
}

// The entries of the folder whose name holds `part`.
std::vector<std::string> EntriesWith(const hvtest::TempDir& folder, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& name : folder.entries())
        if (name.find(part) != std::string::npos) found.push_back(name);
    return found;
}

// When to signal a running command: once its temporary file appears, or after a delay.
struct Moment {
    const char* what;
    std::string temporaryPart;  // non-empty: when an entry with this in its name appears
    std::chrono::milliseconds delay{0};
};

class InterruptedWrites : public hvtest::SampleDataSuite {
protected:
    hvtest::ChildOptions options(long long fileSizeLimit = -1) const {
        hvtest::ChildOptions child;
        child.settings = suiteSettings({{"XDG_DESKTOP_DIR", desktop.path().string()}});
        child.fileSizeLimit = fileSizeLimit;
        child.standardOutput = work.file("out.txt");
        child.standardError = work.file("err.txt");
        return child;
    }
    pid_t start(const std::vector<std::string>& arguments, long long fileSizeLimit = -1) const {
        return hvtest::StartChild(HUEVISTA_PATH, arguments, options(fileSizeLimit));
    }
    int run(const std::vector<std::string>& arguments, long long fileSizeLimit = -1) const {
        const pid_t child = start(arguments, fileSizeLimit);
        return child > 0 ? hvtest::WaitForChild(child) : -1;
    }
    // Starts the command, signals it at the moment and answers its status.
    int interrupt(const std::vector<std::string>& arguments, const fs::path& folder, const Moment& moment,
                  int signal) const {
        const pid_t child = start(arguments);
        if (child <= 0) return -1;
        if (!moment.temporaryPart.empty()) {
            EXPECT_TRUE(WaitForEntry(folder, moment.temporaryPart, 60s)) << "no temporary file appeared";
        } else {
            std::this_thread::sleep_for(moment.delay);
        }
        ::kill(child, signal);
        return hvtest::WaitForChild(child);
    }
    std::string errors() const { return hvtest::read_file(work.file("err.txt")); }

    // A source image large enough that its write takes a while.
    std::string largeSource(const hvtest::TempDir& folder, const std::string& name) const {
        const std::string path = folder.file(name);
        hvtest::TestImage image = Noise(2048, 1536, OIIO::TypeDesc::UINT16);
        image.compression = "zip";
        EXPECT_TRUE(hvtest::WriteTestImage(path, image));
        return path;
    }

    hvtest::TempDir desktop;
};

// A write stopped by the file-size limit, as by a full disk, fails the render with a message in
// every output format; the output was the input, which stays as it was, and no other file is left.
TEST_F(InterruptedWrites, AWriteCutShortFailsAndKeepsTheInputWhole) {
    for (const char* extension : {"png", "exr", "tif", "dpx"}) {
        SCOPED_TRACE(extension);
        hvtest::TempDir folder;
        const std::string image = folder.file(std::string("frame.") + extension);
        ASSERT_TRUE(hvtest::WriteTestImage(image, Noise(384, 256, OIIO::TypeDesc::UINT16)));
        const std::string before = hvtest::read_file(image);
        ASSERT_GT(before.size(), 200000u);

        const int status = run({"render", "--in", image, "--out", image}, 64 * 1024);
        EXPECT_EQ(status, 1) << errors();
        EXPECT_NE(errors().find("huevista render: cannot write image " + image), std::string::npos) << errors();
        EXPECT_TRUE(hvtest::read_file(image) == before) << "the input changed";
        EXPECT_EQ(folder.entries(), std::vector<std::string>{std::string("frame.") + extension});
    }
}

// A signal that ends the process (SIGINT or SIGTERM before or while the output is written; the
// others, the terminal's SIGHUP among them, while it is written) ends the render with a non-zero
// status, no temporary file and the input (also its output) whole; a render signalled early
// writes no output at all.
TEST_F(InterruptedWrites, AnInterruptedRenderLeavesNoTemporaryAndTheInputWhole) {
    hvtest::TempDir folder;
    const std::string source = largeSource(folder, "frame.tif");
    const std::string before = hvtest::read_file(source);
    const Moment writing = {"while writing", ".huevista-partial-"};
    const std::vector<Moment> moments = {writing, {"at 40 ms", "", 40ms}, {"at 250 ms", "", 250ms}};
    struct Case {
        int signal;
        std::vector<Moment> moments;
    };
    const std::vector<Case> cases = {{SIGINT, moments},    {SIGTERM, moments},   {SIGHUP, {writing}},
                                     {SIGQUIT, {writing}}, {SIGUSR1, {writing}}, {SIGUSR2, {writing}},
                                     {SIGALRM, {writing}}};
    for (const auto& [signal, when] : cases) {
        for (const Moment& moment : when) {
            for (const bool inPlace : {true, false}) {
                SCOPED_TRACE(std::string(moment.what) + ", " + strsignal(signal) +
                             (inPlace ? ", over the input" : ", to a new file"));
                const std::string out = inPlace ? source : folder.file("graded.tif");
                const int status =
                    interrupt({"render", "--in", source, "--out", out, "--set", "Exposure=1", "--compression", "zip"},
                              folder.path(), moment, signal);
                const std::vector<std::string> left = folder.entries();
                if (status == 0) {
                    // Done before the signal came: the output is the complete render.
                    EXPECT_EQ(hvtest::ReadTestImage(out).width, 2048);
                } else {
                    EXPECT_EQ(status, 128 + signal) << errors();
                    EXPECT_TRUE(hvtest::read_file(source) == before) << "the input changed";
                    EXPECT_EQ(left, std::vector<std::string>{"frame.tif"});
                }
                EXPECT_TRUE(EntriesWith(folder, ".huevista-partial").empty()) << testing::PrintToString(left);
                fs::remove(folder.file("graded.tif"));
                if (inPlace && status == 0) hvtest::write_file(source, before);  // start again from the source
            }
        }
    }
}

// A cube under its final name is always complete: a 65-point export signalled at any moment
// leaves either no cube or the whole cube, and no temporary file.
TEST_F(InterruptedWrites, AnInterruptedExportLeavesNoPartialCube) {
    const std::vector<Moment> moments = {{"while writing", ".cube.huevista-tmp-"},
                                         {"at 50 ms", "", 50ms},
                                         {"at 90 ms", "", 90ms},
                                         {"at 130 ms", "", 130ms}};
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(moment.what) + (signal == SIGINT ? ", SIGINT" : ", SIGTERM"));
            const int status = interrupt({"export-lut", "--size", "65"}, desktop.path(), moment, signal);
            if (status != 0) {
                EXPECT_EQ(status, 128 + signal) << errors();
            }
            EXPECT_TRUE(EntriesWith(desktop, "-tmp-").empty()) << testing::PrintToString(desktop.entries());
            for (const std::string& name : desktop.entries()) {
                const std::string text = hvtest::read_file(desktop.file(name));
                const std::string ending = "\n1.0000000 1.0000000 1.0000000\n";
                EXPECT_TRUE(text.size() > 8000000 &&
                            text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
                    << name << " is " << text.size() << " bytes";
                fs::remove(desktop.file(name));
            }
        }
    }
}

// The export's failed write is one log line of its own: the next message starts on a line of its
// own, and no file is left on the Desktop.
TEST_F(InterruptedWrites, AFailedExportSaysSoOnLinesOfItsOwn) {
    EXPECT_EQ(run({"export-lut", "--size", "33"}, 256 * 1024), 1);
    const std::string err = errors();
    const auto failed = err.find("Failed to write LUT data: Could not close file " + desktop.path().string());
    ASSERT_NE(failed, std::string::npos) << err;
    const auto nextLine = err.find('\n', err.find(']', failed));
    ASSERT_NE(nextLine, std::string::npos) << err;
    EXPECT_EQ(err.find(']', failed) + 1, nextLine) << err;
    EXPECT_NE(err.find("\nhuevista export-lut: the effect wrote no LUT"), std::string::npos) << err;
    EXPECT_TRUE(desktop.entries().empty()) << testing::PrintToString(desktop.entries());
}

// Holds an open file description lock on a file, as a live writer of a temporary does.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// A command killed outright leaves its temporary file, which its next run removes. It leaves
// alone a temporary whose writer still holds its lock, whatever process id its name carries (the
// writer may run in another PID namespace), a symbolic link under such a name (and its target),
// and other programs' files named in the same fashion.
TEST_F(InterruptedWrites, TheNextRunRemovesTemporariesOfKilledRuns) {
    hvtest::TempDir folder, elsewhere;
    const std::string source = largeSource(folder, "frame.tif");
    const std::string target = elsewhere.file("precious");
    hvtest::write_file(target, "keep");
    const HeldLock running(folder.file(".held.huevista-partial-999999999.tif"));
    ASSERT_TRUE(running.held());
    ASSERT_EQ(::symlink(target.c_str(), folder.file(".link.huevista-partial-999999998.tif").c_str()), 0);
    const std::vector<std::string> others = {".notes.partial-999999997.txt", ".my.movie.partial-999999996.mkv",
                                             ".grade.partial-999999995.tif", ".notes.huevista-partial-999999994.txt"};
    for (const std::string& name : others) hvtest::write_file(folder.file(name), "another program's");

    const int killed = interrupt({"render", "--in", source, "--out", folder.file("graded.tif"), "--compression", "zip"},
                                 folder.path(), {"while writing", ".graded.huevista-partial-"}, SIGKILL);
    EXPECT_EQ(killed, 128 + SIGKILL);
    ASSERT_EQ(EntriesWith(folder, ".graded.huevista-partial-").size(), 1u);

    EXPECT_EQ(run({"render", "--in", source, "--out", folder.file("small.png"), "--tile", "512"}), 0) << errors();
    EXPECT_TRUE(EntriesWith(folder, ".graded.huevista-partial-").empty()) << testing::PrintToString(folder.entries());
    EXPECT_TRUE(fs::exists(folder.file(".held.huevista-partial-999999999.tif")));
    EXPECT_TRUE(fs::is_symlink(folder.file(".link.huevista-partial-999999998.tif")));
    EXPECT_EQ(hvtest::read_file(target), "keep");
    for (const std::string& name : others) EXPECT_TRUE(fs::exists(folder.file(name))) << name;

    const int exportKilled =
        interrupt({"export-lut", "--size", "65"}, desktop.path(), {"while writing", ".cube.huevista-tmp-"}, SIGKILL);
    EXPECT_EQ(exportKilled, 128 + SIGKILL);
    ASSERT_EQ(EntriesWith(desktop, "-tmp-").size(), 1u);
    const HeldLock exporting(desktop.file("Huevista-LUT-01-01-2025 10-00-00.cube.huevista-tmp-999999999-0-0000beef"));
    ASSERT_TRUE(exporting.held());
    EXPECT_EQ(run({"export-lut", "--size", "16"}), 0) << errors();
    EXPECT_EQ(EntriesWith(desktop, "-tmp-"),
              std::vector<std::string>{"Huevista-LUT-01-01-2025 10-00-00.cube.huevista-tmp-999999999-0-0000beef"});
    EXPECT_EQ(EntriesWith(desktop, ".cube").size(), 2u);
}

}  // namespace
