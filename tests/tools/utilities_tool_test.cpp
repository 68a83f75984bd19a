// The utility tool stand-in, run as the downloader runs it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "camera_profiles/camera_list.h"
#include "camera_profiles/camera_pack_loader.h"
#include "camera_profiles/plugin_reg_funcs.h"
#include "global_record/global_data.h"
#include "platform/system/run_program.h"
#include "tests/support/null_popup_controller.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/pack_writer.h"

namespace {

namespace fs = std::filesystem;

// Each id stands for one outcome under the fixture: 12 (sany_slog3) has a good pack in the source
// folder, 13 (sany_709) has a damaged one, and 14 (sany_cine) is listed but gets no source pack at
// all.
const char* kList = R"(<manufacturers><manufacturer name="Sany"><models><model name="FX 9" id="1"><profiles>
<profile abbr="a" name="S-Log3" pack="sany_slog3" id="12" range="Full"></profile>
<profile abbr="b" name="Rec.709" pack="sany_709" id="13" range="Limited"></profile>
<profile abbr="c" name="Cine" pack="sany_cine" id="14" range="Full"></profile>
</profiles></model></models></manufacturer></manufacturers>)";

// Builds a support folder and a pack source folder inside one temporary folder and hands both to
// the tool through environment variables, which its process inherits. Tests then start the real
// program with run() and judge it by exit status and by the files under data().
class UtilityTool : public ::testing::Test {
protected:
    UtilityTool() {
        fs::create_directories(data() + "/Resources");
        hvtest::write_file(data() + "/Resources/hvCameraList_v001.xml", kList);
        camerapack::pack pack(0x88001);
        pack.set_model("FX 9");
        pack.set_gamma(5);
        pack.set_forward_lut({4, 2, std::vector<float>(32, 0.5f)});
        add_source_pack("sany_slog3", pack);
        add_source_pack("sany_709", pack);
        // Damage one byte of the LUT data in the second pack.
        std::string bytes = hvtest::read_file(source() + "/sany_709/sany_709.pack");
        // Flipping one bit with XOR changes the byte whatever it held and keeps the file length.
        // With 35 bytes behind the data, size - 40 is the fifth byte before them, so the damage
        // falls in LUT data and not in the end chunks.
        bytes[bytes.size() - 40] ^= 0x40;  // the codec and end chunks take the last 35 bytes
        hvtest::write_file(source() + "/sany_709/sany_709.pack", bytes);
        setenv("HUEVISTA_SUPPORT_DIR", dir.path().c_str(), 1);
        setenv("HUEVISTA_PACK_SOURCE", source().c_str(), 1);
    }
    // The variables belong to the whole test process, so they are cleared here. The destructor
    // body runs before dir is destroyed, so they do not outlive the folders they name.
    ~UtilityTool() override {
        unsetenv("HUEVISTA_SUPPORT_DIR");
        unsetenv("HUEVISTA_PACK_SOURCE");
    }
    std::string data() const { return dir.file("Huevista"); }
    std::string source() const { return dir.file("source"); }
    std::string installed(const std::string& pack) const {
        return data() + "/HVProfiles/" + pack + "/" + pack + ".pack";
    }
    // A separate void function because googletest's ASSERT macros cannot be used in a constructor.
    // A failed write is reported, but only this helper returns; the constructor carries on.
    void add_source_pack(const std::string& name, const camerapack::pack& pack) {
        fs::create_directories(source() + "/" + name);
        char err[1024];
        ASSERT_EQ(camerapack::write_pack_file(source() + "/" + name + "/" + name + ".pack", pack, "Sany", name, err),
                  0);
    }
    int run(const std::vector<std::string>& arguments) { return RunProgramAndWait(HVUTILITIES_PATH, arguments); }
    // A folder that does not exist gives an empty list, the same as an empty folder. Directory
    // order is unspecified, so a caller expecting more than one name must sort first.
    std::vector<std::string> entries(const std::string& folder) const {
        std::vector<std::string> names;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }

    hvtest::TempDir dir;
};

TEST_F(UtilityTool, InstallsAVerifiedPackFromTheSourceFolder) {
    EXPECT_EQ(run({"DOWNLOAD", "12", "FX 9 - S-Log3"}), 0);
    ASSERT_TRUE(fs::exists(installed("sany_slog3")));
    EXPECT_EQ(hvtest::read_file(installed("sany_slog3")), hvtest::read_file(source() + "/sany_slog3/sany_slog3.pack"));
    EXPECT_NO_THROW(camerapack::loader().load(installed("sany_slog3")));
    // The exact listing also proves that no temporary copy stays beside the installed pack.
    EXPECT_EQ(entries(data() + "/HVProfiles/sany_slog3"), std::vector<std::string>{"sany_slog3.pack"});
}

// An install killed outright leaves its temporary copy beside the pack; the next install of it
// removes that copy, and leaves alone a link planted under such a name.
TEST_F(UtilityTool, TheNextInstallRemovesTheCopyAKilledOneLeft) {
    // Forking a child that exits at once, then reaping it, yields a process id that no longer
    // belongs to a running process. The names planted below carry that id, as a killed install's
    // copy would.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    int status = 0;
    ::waitpid(ended, &status, 0);
    const std::string folder = data() + "/HVProfiles/sany_slog3";
    fs::create_directories(folder);
    const std::string left = "sany_slog3.pack.huevista-tmp-" + std::to_string(ended) + "-0-0badcafe";
    const std::string link = "sany_slog3.pack.huevista-tmp-" + std::to_string(ended) + "-1-0badcafe";
    hvtest::write_file(folder + "/" + left, std::string(4096, 'x'));
    hvtest::write_file(dir.file("elsewhere"), "keep");
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), (folder + "/" + link).c_str()), 0);

    EXPECT_EQ(run({"DOWNLOAD", "12", "FX 9 - S-Log3"}), 0);
    std::vector<std::string> names = entries(folder);
    std::sort(names.begin(), names.end());
    // Sorted, the pack comes first because its name is a prefix of the link's name. The plain
    // leftover is gone, while the link is still there.
    EXPECT_EQ(names, (std::vector<std::string>{"sany_slog3.pack", link}));
    // The link's target keeps its text, so the install neither wrote through the link nor removed
    // what it points to.
    EXPECT_EQ(hvtest::read_file(dir.file("elsewhere")), "keep");
}

// Separates the failures by exit status: 2 for a request that cannot be used, 3 for a pack the
// source lacks, 4 for a pack that fails its check. The id "12; rm -rf /" starts with the valid
// number 12, so status 2 shows that a numeric prefix is not enough.
TEST_F(UtilityTool, RefusesWhatItCannotInstall) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {"damaged pack", {"DOWNLOAD", "13", "FX 9 - Rec.709"}, 4},
        {"pack missing from the source", {"DOWNLOAD", "14", "FX 9 - Cine"}, 3},
        {"unknown id", {"DOWNLOAD", "99", "x"}, 2},
        {"id that is not a number", {"DOWNLOAD", "12; rm -rf /", "x"}, 2},
        {"second id damaged", {"DOWNLOAD", "12", "13", "Mutiple Profiles"}, 4},
        {"no description", {"DOWNLOAD", "12"}, 2},
        {"other command", {"UPLOAD", "12", "x"}, 2},
    };
    // All cases share one support folder, so what an earlier case installed may remain. The checks
    // afterwards therefore look only at the packs of ids 13 and 14, which no case may install.
    for (const auto& c : cases) EXPECT_EQ(run(c.arguments), c.status) << c.what;
    EXPECT_TRUE(entries(data() + "/HVProfiles/sany_709").empty());  // no half or damaged file left
    EXPECT_FALSE(fs::exists(installed("sany_cine")));
}

// A pack missing from the source folder, or something there that is no file (a pipe, a device
// linked in), is said to be so; neither is ever called a download.
TEST_F(UtilityTool, SaysWhatIsMissingAndNeverClaimsADownload) {
    const std::string cine = source() + "/sany_cine/sany_cine.pack";
    const struct {
        const char* what;
        std::function<void()> plant;
        std::string said;
    } cases[] = {
        {"missing", [] {}, "is not in the pack source folder " + source()},
        {"a pipe", [&] { ::mkfifo(cine.c_str(), 0600); }, "in the pack source folder is not a regular file: " + cine},
        {"a device", [&] { ::symlink("/dev/zero", cine.c_str()); },
         "in the pack source folder is not a regular file: " + cine},
    };
    // The folder must exist before the pipe or link can be planted in it. For the first case it
    // stays empty, so only the pack file is missing.
    fs::create_directories(source() + "/sany_cine");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case planted. Removing a link takes away the link and not its
        // target, and a path that does not exist is no error.
        fs::remove(cine);
        c.plant();
        const std::string out = dir.file("out.txt");
        // Goes through the shell to gather both output streams in one file, which each round
        // truncates. The quotes keep paths and the description, which has spaces, as single words.
        const std::string command =
            std::string("'") + HVUTILITIES_PATH + "' DOWNLOAD 14 'FX 9 - Cine' >'" + out + "' 2>&1";
        EXPECT_NE(std::system(command.c_str()), 0);
        const std::string text = hvtest::read_file(out);
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        // Leaving off the first letter catches both "Download" and "download" in the message.
        EXPECT_EQ(text.find("ownload"), std::string::npos) << text;
    }
}

// Starts at -1 so that a button told to hide (0) differs from one never told anything. It is
// atomic because the update may come from another thread than the one that reads it.
struct Button : hvtest::NullPopupController {
    void updateDownloadButton(bool show) override { shown = show ? 1 : 0; }
    std::atomic<int> shown{-1};
};

TEST_F(UtilityTool, DownloaderInstallsThroughTheTool) {
    GlobalData record;
    CameraRecordList records;
    CameraIDMap map;
    CameraIDList ids;
    ASSERT_EQ(ParseCameras((data() + "/Resources/hvCameraList_v001.xml").c_str(), &records, &map, &ids), 0);
    record.cameraRecords = &records;
    record.cameraMap = &map;
    record.cameraIDs = &ids;
    // The record must name the same HVProfiles folder that the tool derives from
    // HUEVISTA_SUPPORT_DIR, or the pack would be installed where the record does not look.
    std::snprintf(record.profilesDir, sizeof record.profilesDir, "%s/HVProfiles", data().c_str());
    std::snprintf(record.utilityToolPath, sizeof record.utilityToolPath, "%s", HVUTILITIES_PATH);
    auto button = std::make_shared<Button>();
    record.controller.store(button);

    EXPECT_FALSE(PluginRegFuncs::profileInFilesystem(&record, 12));
    PluginRegFuncs::LaunchDownloader(&record, 12, 0);
    // A zero in utilityBusy ends the wait, so the launch must have set it before returning unless
    // the work is already done. The 20 second limit turns a hung tool into a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (record.utilityBusy.load() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(record.utilityBusy.load(), 0);
    EXPECT_EQ(button->shown.load(), 0);  // the pack arrived: the button is hidden
    EXPECT_EQ(static_cast<CameraProfileInfo*>(map.at(12))->in_filesystem.load(), 1);
    // The containers are locals that the record only points to; their parsed contents are released
    // here. The checks above are EXPECTs, so a failed one still reaches this line.
    CleanupCameras(&records, &map, &ids);
}

}  // namespace
