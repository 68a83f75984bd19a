// The start-up of the global record from a real data folder, its failures (each logged with its
// own line and final for the process), the camera list choice, the raw window images, the control
// window's loading on the main queue and the teardown.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/huevista_startup.h"
#include "camera_profiles/plugin_reg_funcs.h"
#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "global_record/ns_bitmap_image_rep.h"
#include "global_record/popup_controller_factory.h"
#include "global_record/rs_exception.h"
#include "platform/log/shr_log.h"
#include "platform/system/paths.h"
#include "tests/command_line/sample_data_suite.h"
#include "tests/support/null_popup_controller.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One sample data folder for the whole suite; each test copies its Resources folder (all that
// the start-up reads) into a support folder of its own and may spoil it.
class Startup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sample = new hvtest::TempDir();
        made = hvtest::SampleDataInto(sample->path());
    }
    static void TearDownTestSuite() {
        GDHuevista::waitForLogRotations(std::chrono::seconds(30));
        delete sample;
        sample = nullptr;
    }

    void SetUp() override {
        ASSERT_EQ(made, "");
        fs::create_directories(resources().parent_path());
        fs::copy(sample->path() / "Huevista" / "Resources", resources(), fs::copy_options::recursive);
        setenv("HUEVISTA_SUPPORT_DIR", support.path().c_str(), 1);
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    }
    void TearDown() override {
        GDHuevista::waitForLogRotations(std::chrono::seconds(30));  // before the folders go
        shrResetLogForTesting();
        RegisterPopupControllerFactory({}, {});
        unsetenv("HUEVISTA_SUPPORT_DIR");
        unsetenv("XDG_DATA_HOME");
    }

    fs::path resources() const { return support.path() / "Huevista" / "Resources"; }

    // The text of this run's log file (the only run log in the log folder).
    std::string runLog() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(LogFolderPath()))
            if (entry.path().filename().string().rfind("HuevistaVEVE-log-", 0) == 0)
                text += hvtest::read_file(entry.path().string());
        return text;
    }

    static hvtest::TempDir* sample;
    static std::string made;
    hvtest::TempDir support;
    hvtest::TempDir home;
};

hvtest::TempDir* Startup::sample = nullptr;
std::string Startup::made;

TEST_F(Startup, BuildsTheWholeRecordFromTheDataFolder) {
    GDHuevistaCreation creation(&HuevistaStartup, &HuevistaTeardown);
    GlobalData* record = creation.sharedInstance();
    ASSERT_NE(record, nullptr);

    const std::string root = support.path().string() + "/Huevista";
    EXPECT_EQ(std::string(record->resourcesDir), root + "/Resources");
    EXPECT_EQ(std::string(record->profilesDir), root + "/HVProfiles");
    EXPECT_EQ(std::string(record->viewLutDir), root + "/Resources/ViewLUTs");
    EXPECT_EQ(std::string(record->cameraListPath), root + "/Resources/hvCameraList_v001.xml");
    ASSERT_NE(record->cameraIDs, nullptr);
    EXPECT_FALSE(record->cameraIDs->empty());
    EXPECT_EQ(record->cameraMap->size(), record->cameraIDs->size());
    ASSERT_NE(record->bitmapCp1, nullptr);
    ASSERT_NE(record->bitmapCpc, nullptr);
    EXPECT_NE(record->dataManager, nullptr);
    EXPECT_NE(record->gpuCache, nullptr);
    EXPECT_EQ(record->utilityBusy.load(), 0);
    EXPECT_EQ(record->controller.load(), nullptr);  // no window library registered

    // The raw window images: the first 40 x 62, the others 64 x 64, with the file's bytes.
    ASSERT_NE(record->hslImages[0], nullptr);
    EXPECT_EQ(record->hslImages[0]->pixelsWide(), 40);
    EXPECT_EQ(record->hslImages[0]->pixelsHigh(), 62);
    const std::string cp = hvtest::read_file((resources() / "cp.bin").string());
    ASSERT_GE(cp.size(), 40u * 62 * 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->hslImages[0]->bitmapData()), 40 * 62 * 4),
              cp.substr(0, 40 * 62 * 4));
    for (int i = 1; i < kHSLImageCount; ++i) {
        ASSERT_NE(record->hslImages[i], nullptr);
        EXPECT_EQ(record->hslImages[i]->pixelsWide(), 64);
        EXPECT_EQ(record->hslImages[i]->bytesPerRow(), 256);
    }

    // The locks work.
    EXPECT_EQ(pthread_mutex_trylock(&record->renderLock), 0);
    pthread_mutex_unlock(&record->renderLock);

    const std::string log = runLog();
    EXPECT_EQ(log.rfind("Huevista VEVE 1.220000\n", 0), 0u) << log;

    creation.destroyInstance();
    EXPECT_NE(runLog().find("Destroying global data structures\n"), std::string::npos);
    EXPECT_EQ(creation.sharedInstance(), nullptr);
}

using hvtest::DownloadButtonWatcher;

TEST_F(Startup, TeardownWaitsForAProfileDownloadStillRunning) {
    GDHuevistaCreation creation(&HuevistaStartup, &HuevistaTeardown);
    GlobalData* record = creation.sharedInstance();
    ASSERT_NE(record, nullptr);
    // A utility tool that takes its time; the download thread reads the camera map after it.
    const std::string tool = support.file("slow-tool");
    hvtest::write_file(tool, "#!/bin/sh\nsleep 1\n");
    fs::permissions(tool, fs::perms::owner_all);
    std::snprintf(record->utilityToolPath, sizeof record->utilityToolPath, "%s", tool.c_str());
    auto watcher = std::make_shared<DownloadButtonWatcher>();
    record->controller.store(watcher);

    PluginRegFuncs::LaunchDownloader(record, 12, 0);
    creation.destroyInstance();

    // The thread had finished with the record before it was freed: it looked the pack up in the
    // camera map and told the window (this support folder holds no packs: the button stays).
    EXPECT_EQ(watcher->seen(), std::vector<bool>{true});
    EXPECT_TRUE(PluginRegFuncs::WaitForDownload(std::chrono::milliseconds(0)));
}

// Each broken data folder fails the creation with its own log line, and the failure is final.
struct BrokenFolder {
    const char* what;
    std::function<void(const fs::path& resources)> spoil;
    const char* logLine;
};

TEST_F(Startup, EachFailureIsLoggedAndFinal) {
    const std::vector<BrokenFolder> cases = {
        {"no camera list", [](const fs::path& r) { fs::remove(r / "hvCameraList_v001.xml"); },
         "Failed to find camera xml file!\n"},
        {"no resources folder", [](const fs::path& r) { fs::remove_all(r); }, "Failed to find camera xml file!\n"},
        {"camera list that is not one",
         [](const fs::path& r) { hvtest::write_file((r / "hvCameraList_v001.xml").string(), "<cameras/>"); },
         "Failed to parse camera list!\n"},
        {"missing bitmap cp1", [](const fs::path& r) { fs::remove(r / "cp1.bin"); }, "Failed to read bitmap!\n"},
        {"unreadable bitmap cpc",
         [](const fs::path& r) { hvtest::write_file((r / "cpc.bin").string(), std::string(1024, 'x')); },
         "Failed to read bitmap!\nInvalid header!\n"},
    };
    for (const BrokenFolder& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(resources());
        fs::copy(sample->path() / "Huevista" / "Resources", resources(), fs::copy_options::recursive);
        c.spoil(resources());
        shrResetLogForTesting();
        for (const auto& entry : fs::directory_iterator(home.path())) fs::remove_all(entry.path());

        int teardowns = 0;
        GDHuevistaCreation creation(&HuevistaStartup, [&](GDHuevista& self) {
            ++teardowns;
            HuevistaTeardown(self);
        });
        EXPECT_EQ(creation.sharedInstance(), nullptr);
        EXPECT_EQ(creation.sharedInstance(), nullptr);  // not tried again
        const std::string log = runLog();
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        EXPECT_EQ(log.find("Huevista VEVE"), 0u) << "the start-up logs once";
        EXPECT_EQ(log.find("Huevista VEVE", 1), std::string::npos);
        creation.destroyInstance();  // only forgets the failed attempt
        EXPECT_EQ(teardowns, 0);
    }
}

TEST_F(Startup, TheNewestCameraListIsChosenByItsNumber) {
    struct Case {
        std::vector<std::string> names;
        std::string chosen;  // empty: none qualifies
    };
    const std::vector<Case> cases = {
        {{"hvCameraList_v003.xml", "hvCameraList_v012.xml", "hvCameraList_v012.bak"}, "hvCameraList_v012.xml"},
        {{"oldhvCameraList_v099.xml", "hvCameraList_v002.xml"}, "hvCameraList_v002.xml"},
        {{"hvCameraList_v7.xml"}, "hvCameraList_v007.xml"},  // rebuilt from the number
        {{"hvCameraList_v"}, "hvCameraList_v000.xml"},       // the bare prefix counts as 0
        {{"oldhvCameraList_v099.xml", "camera.xml"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        hvtest::TempDir folder;
        for (const std::string& name : c.names) hvtest::write_file(folder.file(name), "x");
        GlobalData record;
        std::snprintf(record.resourcesDir, sizeof record.resourcesDir, "%s", folder.path().c_str());
        if (c.chosen.empty()) {
            EXPECT_THROW(GDHuevista::findLatestCameraXML(&record), RS::Exception::FILESYSTEMexception);
        } else {
            GDHuevista::findLatestCameraXML(&record);
            EXPECT_EQ(std::string(record.cameraListPath), folder.file(c.chosen));
        }
    }
}

TEST_F(Startup, AShortWindowImageIsReadOnlyAsFarAsItGoes) {
    GDHuevista object;
    GlobalData record;
    std::snprintf(record.resourcesDir, sizeof record.resourcesDir, "%s", resources().c_str());
    object._data = &record;
    hvtest::write_file((resources() / "short.bin").string(), std::string(10, '\x7f'));
    object.readHSLBitmap(3, "short.bin", 64, 64);
    object.readHSLBitmap(4, "absent.bin", 64, 64);
    ASSERT_NE(record.hslImages[3], nullptr);
    const std::uint8_t* pixels = record.hslImages[3]->bitmapData();
    EXPECT_EQ(pixels[9], 0x7f);
    EXPECT_EQ(pixels[10], 0);
    EXPECT_EQ(pixels[64 * 64 * 4 - 1], 0);
    ASSERT_NE(record.hslImages[4], nullptr);
    EXPECT_EQ(record.hslImages[4]->bitmapData()[0], 0);
    object._data = nullptr;
}

TEST_F(Startup, TheControlWindowLoadsLaterOnTheMainQueue) {
    std::vector<std::function<void()>> mainQueue;
    auto controller = std::make_shared<hvtest::NullPopupController>();
    RegisterPopupControllerFactory(
        [&] {
            return PopupControllerLoad{controller, true};
        },
        [&](std::function<void()> work) { mainQueue.push_back(std::move(work)); });

    GDHuevistaCreation creation(&HuevistaStartup, &HuevistaTeardown);
    GlobalData* record = creation.sharedInstance();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(mainQueue.size(), 1u);
    EXPECT_EQ(record->controller.load(), nullptr);  // init did not wait for it
    EXPECT_EQ(runLog().find("Loaded ui xib!"), std::string::npos);

    mainQueue.front()();
    EXPECT_EQ(record->controller.load(), controller);
    EXPECT_NE(runLog().find("Loaded ui xib!\n"), std::string::npos);

    creation.destroyInstance();  // the record releases the controller
    EXPECT_EQ(controller.use_count(), 1);
}

}  // namespace
