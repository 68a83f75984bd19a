/*
 * Checks the life cycle of a shared data record, the folder paths written into it and the
 * controller pointer it publishes across threads. A counting pair of start-up and teardown
 * callbacks stands behind most life-cycle tests, so each can tell from the counts whether a record
 * was built or torn down once, or not at all. A record is created on the first request, and
 * neither a failure nor a teardown is followed by a second attempt. The path tests steer the root
 * folder through an environment variable, which they unset again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "global_record/gd_huevista.h"
#include "global_record/global_data.h"
#include "tests/support/null_popup_controller.h"

namespace {

// Start-up that makes an empty record, counting its runs.
struct CountingStartup {
    std::atomic<int> runs{0};
    std::atomic<int> teardowns{0};
    bool succeed = true;

    // The returned callback captures this object by pointer, so the counter must outlive whatever
    // holds the callback. The same goes for teardown().
    GDHuevista::Startup startup() {
        return [this](GDHuevista& self) {
            ++runs;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // widen the race window
            // A refused start-up returns before allocating, so there is no record for a teardown
            // to delete.
            if (!succeed) return false;
            self._data = new GlobalData();
            return true;
        };
    }
    GDHuevista::Teardown teardown() {
        return [this](GDHuevista& self) {
            ++teardowns;
            delete self._data;
            self._data = nullptr;
        };
    }
};

TEST(GlobalData, EveryFieldStartsZeroed) {
    // Dirty the heap first so a record that relied on fresh memory would show it.
    {
        auto junk = std::make_unique<unsigned char[]>(sizeof(GlobalData));
        std::memset(junk.get(), 0xAB, sizeof(GlobalData));
    }
    // An allocation of the same size often gets the block just freed, so a field left unset would
    // probably read as 0xAB bytes.
    auto record = std::make_unique<GlobalData>();
    EXPECT_EQ(record->nextExpiryTime, 0u);
    EXPECT_EQ(record->controller.load(), nullptr);
    EXPECT_EQ(record->resourcesDir[0], '\0');
    EXPECT_EQ(record->cameraListPath[0], '\0');
    EXPECT_EQ(record->cameraRecords, nullptr);
    EXPECT_EQ(record->cameraMap, nullptr);
    EXPECT_EQ(record->cameraIDs, nullptr);
    EXPECT_EQ(record->bitmapCp1, nullptr);
    EXPECT_EQ(record->bitmapCpc, nullptr);
    for (const auto& image : record->hslImages) EXPECT_EQ(image, nullptr);
    EXPECT_EQ(record->dataManager, nullptr);
    EXPECT_EQ(record->gpuCache, nullptr);
    EXPECT_EQ(record->utilityBusy.load(), 0);
    // A zeroed POSIX mutex is the statically initialised one: usable even before start-up.
    EXPECT_EQ(pthread_mutex_trylock(&record->renderLock), 0);
    // The successful trylock above left this thread holding the lock.
    pthread_mutex_unlock(&record->renderLock);
}

TEST(GDHuevistaCreation, ConcurrentFirstCallersShareOneStartup) {
    CountingStartup counter;
    GDHuevistaCreation creation(counter.startup(), counter.teardown());
    std::vector<GlobalData*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of the presized vector, so the results need no lock;
    // they are read after the joins.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = creation.sharedInstance(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter.runs.load(), 1);
    ASSERT_NE(seen[0], nullptr);
    for (GlobalData* record : seen) EXPECT_EQ(record, seen[0]);
    creation.destroyInstance();
    EXPECT_EQ(counter.teardowns.load(), 1);
    EXPECT_EQ(creation.sharedInstance(), nullptr);  // never rebuilt
}

TEST(GDHuevistaCreation, FailedStartupIsFinal) {
    CountingStartup counter;
    counter.succeed = false;
    GDHuevistaCreation creation(counter.startup(), counter.teardown());
    EXPECT_EQ(creation.sharedInstance(), nullptr);
    EXPECT_EQ(creation.sharedInstance(), nullptr);
    EXPECT_EQ(counter.runs.load(), 1);
    creation.destroyInstance();  // after a failed creation only forgets; no teardown
    EXPECT_EQ(counter.teardowns.load(), 0);
}

TEST(GDHuevistaCreation, ThrowingStartupIsFinal) {
    int runs = 0;
    GDHuevistaCreation creation(
        [&](GDHuevista&) -> bool {
            ++runs;
            throw std::runtime_error("Failed to find camera xml file!");
        },
        {});
    // The exception must not reach the caller: it sees the same null as after a start-up that
    // returns false.
    EXPECT_EQ(creation.sharedInstance(), nullptr);
    EXPECT_EQ(creation.sharedInstance(), nullptr);
    EXPECT_EQ(runs, 1);
}

TEST(GDHuevista, ProcessRecordUsesTheInstalledStartup) {
    CountingStartup counter;
    GDHuevista::setLifecycle(counter.startup(), counter.teardown());
    GlobalData* first = GDHuevista::sharedInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GDHuevista::sharedInstance(), first);
    EXPECT_EQ(counter.runs.load(), 1);
    GDHuevista::destroyInstance();
    EXPECT_EQ(counter.teardowns.load(), 1);
    EXPECT_EQ(GDHuevista::sharedInstance(), nullptr);
    // The installed callbacks point at the local counter, so they are replaced before it goes out
    // of scope.
    GDHuevista::setLifecycle({}, {});
}

TEST(WriteDataFolderPaths, BuildsEveryPathUnderTheSupportFolder) {
    setenv("HUEVISTA_SUPPORT_DIR", "/opt/support", 1);
    GlobalData record;
    ASSERT_TRUE(WriteDataFolderPaths(&record));
    EXPECT_STREQ(record.profilesDir, "/opt/support/Huevista/HVProfiles");
    EXPECT_STREQ(record.viewLutDir, "/opt/support/Huevista/Resources/ViewLUTs");
    EXPECT_STREQ(record.resourcesDir, "/opt/support/Huevista/Resources");
    EXPECT_STREQ(record.companionAppPath, "/opt/support/Huevista/Huevista.app");
    EXPECT_STREQ(record.utilityToolPath, "/opt/support/Huevista/HVUtilities.app/Contents/MacOS/HVUtilities");

    unsetenv("HUEVISTA_SUPPORT_DIR");
    // The same record is filled again: with the variable unset, the root falls back to
    // /usr/local/share.
    ASSERT_TRUE(WriteDataFolderPaths(&record));
    EXPECT_STREQ(record.resourcesDir, "/usr/local/share/Huevista/Resources");
}

// The root has 221 characters. The utility tool's path adds 52, making 273, while the resources
// path adds 19, making 240, and still fits.
TEST(WriteDataFolderPaths, APathTooLongForItsFieldIsRefusedNotCut) {
    // 259 characters fit; the longest path (the utility tool's) pushes past them first.
    const std::string root = "/" + std::string(220, 'd');
    setenv("HUEVISTA_SUPPORT_DIR", root.c_str(), 1);
    GlobalData record;
    EXPECT_FALSE(WriteDataFolderPaths(&record));
    // The refused field is left empty, not holding a truncated path, while a shorter path is still
    // written in full.
    EXPECT_EQ(record.utilityToolPath[0], '\0');
    EXPECT_EQ(std::string(record.resourcesDir), root + "/Huevista/Resources");
    unsetenv("HUEVISTA_SUPPORT_DIR");
}

// The controller is published once on one thread while renders read it on others.

TEST(GlobalData, ControllerPublishedWhileReadersRun) {
    struct Controller : hvtest::NullPopupController {
        // Atomic because four reader threads increment it at once.
        std::atomic<int> histograms{0};
        void setHistogramData(HistogramBuckets) override { ++histograms; }
    };
    GlobalData record;
    auto controller = std::make_shared<Controller>();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The loaded pointer is null until the store below; once set, the local copy
                // shares ownership and keeps the controller alive during the call.
                if (auto c = record.controller.load()) c->setHistogramData(nullptr);
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    record.controller.store(controller);
    while (controller->histograms.load() < 100) std::this_thread::yield();
    stop = true;
    for (auto& t : readers) t.join();
    // With the readers joined and the record's reference dropped, only the local pointer may
    // remain; a higher count would mean a leaked reference.
    record.controller.store(nullptr);
    EXPECT_EQ(controller.use_count(), 1);
}

}  // namespace
