// What the command line refuses instead of reporting a result it did not produce: a chosen camera
// whose pack does not load, and an export nobody asked for; and the export that was asked for is
// reported by the file it wrote.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/command_line/command_line_suite.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class CommandRefusals : public hvtest::CommandLineSuite {
protected:
    // A data folder that shares every file of the sample folder (by symbolic links) except the
    // folder of the Sony FX6 pack (camera 12), which is its own copy, so a test can damage it.
    std::string dataFolderWithOwnPack() const {
        const fs::path from = sample->path() / "Huevista";
        const fs::path to = fs::path(work.file("data")) / "Huevista";
        fs::create_directories(to / "HVProfiles");
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.path().filename() != "HVProfiles") fs::create_symlink(entry.path(), to / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(from / "HVProfiles"))
            if (entry.path().filename() != kPack)
                fs::create_symlink(entry.path(), to / "HVProfiles" / entry.path().filename());
        fs::copy(from / "HVProfiles" / kPack, to / "HVProfiles" / kPack, fs::copy_options::recursive);
        return work.file("data");
    }
    std::string packFile(const std::string& folder) const {
        return folder + "/Huevista/HVProfiles/" + kPack + "/" + kPack + ".pack";
    }
    std::vector<std::string> desktopCubes() const {
        std::vector<std::string> cubes;
        std::error_code ec;
        for (fs::directory_iterator it(desktop(), ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".cube") cubes.push_back(it->path().string());
        return cubes;
    }

    // The pack's bytes with the point table of chunk kind `kind` changed by `change` (on its floats
    // x, y, x, y...), leaving every other byte and the stored checksum as they were.
    static std::string withPointTable(std::string bytes, std::uint32_t kind,
                                      const std::function<void(float* table, std::size_t points)>& change) {
        for (std::size_t at = 8; at + 8 <= bytes.size();) {
            std::uint32_t size = 0;
            std::uint32_t type = 0;
            std::memcpy(&size, &bytes[at], 4);
            std::memcpy(&type, &bytes[at + 4], 4);
            if (type == kind && size >= 32) {
                std::vector<float> table(size / 4);
                std::memcpy(table.data(), &bytes[at + 8], size);
                change(table.data(), size / 8);
                std::memcpy(&bytes[at + 8], table.data(), size);
                return bytes;
            }
            at += 8 + std::size_t{size};
        }
        ADD_FAILURE() << "the pack has no point table of kind " << kind;
        return bytes;
    }

    // Root reads every file whatever its mode: as root the program is run without the two
    // capabilities that let it (through setpriv), where that tool is at hand.
    static constexpr const char* kSetpriv = "/usr/bin/setpriv";
    static bool modesBindHere() { return ::geteuid() != 0 || ::access(kSetpriv, X_OK) == 0; }
    // Runs huevista bound by the files' permission bits (see modesBindHere).
    hvtest::ProcessResult huevistaBoundByModes(const std::vector<std::string>& arguments,
                                               std::map<std::string, std::string> settings = {}) const {
        if (::geteuid() != 0) return huevista(arguments, std::move(settings));
        std::vector<std::string> words = {"--bounding-set=-dac_override,-dac_read_search", HUEVISTA_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        settings = suiteSettings(std::move(settings));
        settings.emplace("XDG_DESKTOP_DIR", desktop());
        return hvtest::RunCapturing(kSetpriv, words, settings);
    }

    static constexpr const char* kPack = "sony_slog3_sgamut3cine";
};

TEST_F(CommandRefusals, AFileThatCannotBeOpenedIsReportedWithTheSystemsReason) {
    // The input image, and the pack of a chosen camera.
    const std::string folder = dataFolderWithOwnPack();
    const std::string pack = packFile(folder);
    const std::string locked = work.file("locked.exr");
    fs::copy_file(chart(), locked);
    fs::permissions(locked, fs::perms::owner_write);
    fs::create_directory(work.file("folder.exr"));
    ASSERT_EQ(::mkfifo(work.file("pipe.exr").c_str(), 0600), 0);
    struct Case {
        std::string in;
        std::string said;  // the command's one line
        bool boundByModes = false;
    };
    const std::string cannot = "huevista render: cannot read image ";
    const std::vector<Case> cases = {
        {locked, cannot + locked + ": Permission denied\n", true},
        {work.file("folder.exr"), cannot + work.file("folder.exr") + ": Is a directory\n"},
        {chart() + "/inside.exr", cannot + chart() + "/inside.exr: Not a directory\n"},
        {work.file("missing.exr"), cannot + work.file("missing.exr") + ": No such file or directory\n"},
        {work.file("pipe.exr"), cannot + work.file("pipe.exr") + ": not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::vector<std::string> render = {"render", "--in", c.in, "--out", work.file("out.exr")};
        if (c.boundByModes && !modesBindHere()) continue;  // root, without setpriv
        const hvtest::ProcessResult result = c.boundByModes ? huevistaBoundByModes(render) : huevista(render);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(commandMessages(result.err), c.said);
        EXPECT_FALSE(fs::exists(work.file("out.exr")));
    }

    if (!modesBindHere()) GTEST_SKIP() << "run as root without " << kSetpriv << ": no file is unreadable";
    fs::permissions(pack, fs::perms::owner_write);
    const hvtest::ProcessResult refused =
        huevistaBoundByModes({"render", "--in", chart(), "--out", work.file("out.exr"), "--set", "Source Camera=12"},
                             {{"HUEVISTA_SUPPORT_DIR", folder}});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(
        commandMessages(refused.err),
        "huevista render: Source Camera: the pack of camera Sony/FX6/S-Log3 / S-Gamut3.Cine (id 12) is damaged: " +
            pack + ": Permission denied\n");
}

TEST_F(CommandRefusals, AChosenCameraWhosePackDoesNotLoadIsRefusedAndListedAsDamaged) {
    const std::string folder = dataFolderWithOwnPack();
    const std::string pack = packFile(folder);
    const std::string intact = hvtest::read_file(pack);
    ASSERT_GT(intact.size(), 1000u);
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* reason;  // the pack reader's words, or the command's own
    };
    const std::vector<Case> cases = {
        {"one byte flipped in a LUT",
         [&] {
             std::string bytes = intact;
             bytes[bytes.size() / 2] ^= 0x01;
             hvtest::write_file(pack, bytes);
         },
         "Checksum does not match"},
        {"a y of the code-value-to-linear table not a number (the checksum leaves the tables out)",
         [&] {
             hvtest::write_file(pack, withPointTable(intact, 14, [](float* table, std::size_t) {
                                    table[2 * 2 + 1] = std::numeric_limits<float>::quiet_NaN();
                                }));
         },
         "Invalid points in pack chunk 14."},
        {"truncated", [&] { hvtest::write_file(pack, intact.substr(0, intact.size() / 3)); }, "runs past the end"},
        {"empty", [&] { hvtest::write_file(pack, std::string()); }, "Checksum does not match"},
        {"a folder with the pack's name",
         [&] {
             fs::remove(pack);
             fs::create_directory(pack);
         },
         "not a regular file"},
    };
    const std::map<std::string, std::string> settings = {{"HUEVISTA_SUPPORT_DIR", folder}};
    const std::vector<std::vector<std::string>> commands = {
        {"render", "--in", chart(), "--out", work.file("out.exr"), "--set", "Source Camera=12", "--set",
         "Target Camera=21"},
        {"export-lut", "--size", "16", "--set", "Target Camera=Sony/FX6/S-Log3 / S-Gamut3.Cine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const hvtest::ProcessResult cameras = huevista({"cameras"}, settings);
        EXPECT_EQ(cameras.status, 0) << cameras.err;
        EXPECT_NE(cameras.out.find("\n12\tSony/FX6/S-Log3 / S-Gamut3.Cine\tFull\tdamaged\n"), std::string::npos)
            << cameras.out;
        EXPECT_NE(cameras.out.find("\n21\tARRI/ALEXA Mini/LogC3 / Wide Gamut 3\tFull\tinstalled\n"), std::string::npos);
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command.front());
            const hvtest::ProcessResult result = huevista(command, settings);
            EXPECT_EQ(result.status, 1);
            const std::string said = commandMessages(result.err);
            EXPECT_NE(said.find("Sony/FX6/S-Log3 / S-Gamut3.Cine (id 12) is damaged: " + pack), std::string::npos)
                << said;
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            EXPECT_EQ(result.out, "");
        }
        EXPECT_FALSE(fs::exists(work.file("out.exr")));
        EXPECT_TRUE(desktopCubes().empty());
        fs::remove_all(pack);
        hvtest::write_file(pack, intact);
    }
    // The restored pack is taken again.
    EXPECT_EQ(huevista(commands[1], settings).status, 0);
}

// A curve clamped at its black has an inverse whose first points share one x: a sound table that
// the pack's checksum leaves out. The camera is listed as installed and renders.
TEST_F(CommandRefusals, APackWhoseInverseCurveRepeatsItsFirstXIsTaken) {
    const std::string folder = dataFolderWithOwnPack();
    const std::string pack = packFile(folder);
    hvtest::write_file(pack, withPointTable(hvtest::read_file(pack), 15, [](float* table, std::size_t points) {
                           ASSERT_GT(points, 9u);
                           for (std::size_t i = 1; i < 9; ++i) table[2 * i] = table[0];
                       }));
    const std::map<std::string, std::string> settings = {{"HUEVISTA_SUPPORT_DIR", folder}};
    const hvtest::ProcessResult cameras = huevista({"cameras"}, settings);
    EXPECT_EQ(cameras.status, 0) << cameras.err;
    EXPECT_NE(cameras.out.find("\n12\tSony/FX6/S-Log3 / S-Gamut3.Cine\tFull\tinstalled\n"), std::string::npos)
        << cameras.out;
    const hvtest::ProcessResult rendered = huevista({"render", "--in", chart(), "--out", work.file("out.exr"), "--set",
                                                     "Source Camera=12", "--set", "Target Camera=21"},
                                                    settings);
    EXPECT_EQ(rendered.status, 0) << rendered.err;
    EXPECT_TRUE(fs::exists(work.file("out.exr")));
}

TEST_F(CommandRefusals, ExportLutCannotBeSetByNameOrId) {
    const std::string out = work.file("out.exr");
    const std::vector<std::vector<std::string>> commands = {
        {"render", "--in", chart(), "--out", out, "--set", "Export LUT=5"},
        {"render", "--in", chart(), "--out", out, "--set", "export lut=1"},
        {"render", "--in", chart(), "--out", out, "--set", "40=3"},
        {"export-lut", "--size", "16", "--set", "40=3"},
        {"export-lut", "--size", "16", "--set", "Exposure=0.5", "--set", "Export LUT=6"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.back());
        const hvtest::ProcessResult result = huevista(command);
        EXPECT_EQ(result.status, 1);
        const std::string said = commandMessages(result.err);
        EXPECT_NE(said.find("\"Export LUT\" (parameter 40) cannot be set"), std::string::npos) << said;
        EXPECT_NE(said.find("huevista export-lut --size N"), std::string::npos) << said;
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(desktopCubes().empty());
}

TEST_F(CommandRefusals, ExportLutReportsTheFileItWroteNotTheNewestOnTheDesktop) {
    // Another cube with a later name arrives while the export runs: as soon as the export claims
    // its file name, before it has written the cube.
    fs::create_directories(desktop());
    const std::string later = desktop() + "/Huevista-LUT-31-12-2099 23-59-59.cube";
    std::atomic<bool> done{false};
    std::thread other([&] {
        for (bool last = false; !last; std::this_thread::sleep_for(std::chrono::microseconds(200))) {
            last = done;  // the export's cube is there by then: the last look finds it
            if (!desktopCubes().empty()) {
                hvtest::write_file(later, std::string("LUT_3D_SIZE 2\n"));
                return;
            }
        }
    });
    const hvtest::ProcessResult result = huevista({"export-lut", "--size", "65", "--set", "Source Camera=12"});
    done = true;
    other.join();
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(fs::exists(later));

    const std::string said = "Exported a 65-point LUT to ";
    const std::size_t at = result.out.find(said);
    ASSERT_NE(at, std::string::npos) << result.out;
    const std::size_t start = at + said.size();
    const std::string path = result.out.substr(start, result.out.find('\n', start) - start);
    EXPECT_NE(path, later);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(desktop()));
    EXPECT_EQ(fs::path(path).filename().string().rfind("Huevista-LUT-", 0), 0u) << path;
    EXPECT_NE(hvtest::read_file(path).find("LUT_3D_SIZE 65\n"), std::string::npos) << path;
    EXPECT_EQ(desktopCubes().size(), 2u);  // the export's own cube and the other
}

}  // namespace
