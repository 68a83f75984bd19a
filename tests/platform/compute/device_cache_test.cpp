// The per-GPU cache: items per device, devices that appear later, the pool of five queues,
// a kernel library lacking a kernel, and the tile pixel formats.

#include "gpu/fx_mtl_device_cache.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "gpu/kernel_table.h"
#include "platform/compute/compute_testing.h"
#include "platform/log/shr_log.h"

namespace {

// Sends the log to a fresh file for one test and reads it back.
class LogCapture {
public:
    // The process ID in the name keeps test processes running side by side apart. The log is reset
    // before the new name is set, so an earlier test's log state does not carry over.
    LogCapture() : path_(std::filesystem::temp_directory_path() / ("hv_compute_log_" + std::to_string(::getpid()))) {
        shrResetLogForTesting();
        shrSetLogFileName(path_.c_str());
    }
    // Resets the log before removing its file, in the reverse order of the constructor.
    ~LogCapture() {
        shrResetLogForTesting();
        std::filesystem::remove(path_);
    }
    // Reads the file anew on each call, and has to be called while the object lives, because the
    // destructor removes the file.
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path path_;
};

TEST(DeviceCache, AnItemPerDevicePresentInDeviceOrder) {
    compute_testing::attachDevice();  // at least two devices before the cache is made
    const auto devices = MTLCopyAllDevices();
    FxMTLDeviceCache cache;
    const auto items = cache.deviceCaches();
    ASSERT_EQ(items.size(), devices.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->gpuDevice(), devices[i]);
        // One pipeline for each row of the kernel table; an item with fewer would not be complete.
        EXPECT_EQ(items[i]->pipelineState().size(), kKernelTable.size());
        EXPECT_EQ(cache.deviceWithRegistryID(devices[i]->registryID()), devices[i]);
    }
    // Each GPU answers with its own pipelines and queues.
    const auto a = cache.pipelineStateWithRegistryID(devices[0]->registryID(), 20);
    // The same kernel ID on two devices must give two pipeline objects, as a pipeline belongs to
    // the device that made it.
    const auto b = cache.pipelineStateWithRegistryID(devices[1]->registryID(), 20);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->function().name(), "ApplyLevels");
    // Borrowed through the second device's ID, so it has to come from that device's pool and no
    // other.
    auto q = cache.commandQueueWithRegistryID(devices[1]->registryID());
    EXPECT_TRUE(items[1]->containsCommandQueue(q));
    EXPECT_FALSE(items[0]->containsCommandQueue(q));
    EXPECT_FALSE(cache.pipelineStateWithRegistryID(devices[0]->registryID(), 22)) << "id 22 is not a kernel";
}

TEST(DeviceCache, DeviceAttachedLaterGetsItsItemFromTheFirstRequestNamingIt) {
    FxMTLDeviceCache cache;
    const size_t before = cache.deviceCaches().size();
    // Attached after the cache was built, so the cache has no item for it yet.
    const auto late = compute_testing::attachDevice();
    EXPECT_FALSE(cache.deviceWithRegistryID(late->registryID())) << "a device lookup does not extend the list";
    // Asking for a queue is what makes the cache look for the device again and build its item; the
    // device lookup above found nothing and left the list alone.
    auto queue = cache.commandQueueWithRegistryID(late->registryID());
    ASSERT_TRUE(queue);
    ASSERT_EQ(cache.deviceCaches().size(), before + 1);
    EXPECT_EQ(cache.deviceWithRegistryID(late->registryID()), late);
    ASSERT_TRUE(cache.pipelineStateWithRegistryID(late->registryID(), 4));
    EXPECT_EQ(cache.deviceCaches().size(), before + 1) << "later requests reuse the item";
}

// An ID without a device gives null from all three lookups; none falls back to the default device.
TEST(DeviceCache, UnknownRegistryIDFindsNothing) {
    FxMTLDeviceCache cache;
    EXPECT_FALSE(cache.deviceWithRegistryID(42));
    EXPECT_FALSE(cache.pipelineStateWithRegistryID(42, 4));
    EXPECT_FALSE(cache.commandQueueWithRegistryID(42));
}

TEST(DeviceCache, FiveQueuesThenNoneUntilOneReturnsFirstFreeInPoolOrder) {
    FxMTLDeviceCache cache;
    const auto id = MTLCreateSystemDefaultDevice()->registryID();
    std::vector<std::shared_ptr<MTLCommandQueue>> borrowed;
    for (int i = 0; i < 5; ++i) {
        borrowed.push_back(cache.commandQueueWithRegistryID(id));
        ASSERT_TRUE(borrowed.back());
    }
    // A null result means the pool is exhausted. The call does not wait for a return and does not
    // make a sixth queue.
    EXPECT_FALSE(cache.commandQueueWithRegistryID(id)) << "the sixth is refused at once";

    // Returned as 3 then 1 but handed out as 1 then 3: the search goes by position in the pool,
    // not by time of return.
    cache.returnCommandQueueToCache(borrowed[3]);
    cache.returnCommandQueueToCache(borrowed[1]);
    EXPECT_EQ(cache.commandQueueWithRegistryID(id), borrowed[1]) << "first free entry in pool order";
    EXPECT_EQ(cache.commandQueueWithRegistryID(id), borrowed[3]);
    EXPECT_FALSE(cache.commandQueueWithRegistryID(id));
}

TEST(DeviceCache, ReturningTwiceOrAStrangerKeepsThePoolConsistent) {
    FxMTLDeviceCache cache;
    const auto id = MTLCreateSystemDefaultDevice()->registryID();
    auto q = cache.commandQueueWithRegistryID(id);
    cache.returnCommandQueueToCache(q);
    // The second return finds the entry already free and changes nothing. The foreign queue and
    // the null below must not be added to the pool either.
    cache.returnCommandQueueToCache(q);
    cache.returnCommandQueueToCache(MTLCreateSystemDefaultDevice()->newCommandQueue());
    cache.returnCommandQueueToCache(nullptr);
    const auto pool = cache.deviceCaches().front()->commandQueueCache();
    ASSERT_EQ(pool.size(), 5u);
    for (const auto& entry : pool) EXPECT_FALSE(entry.InUse);
    // The returned pointers are dropped at once, yet the sixth request fails: an entry stays in
    // use until it is explicitly given back.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(cache.commandQueueWithRegistryID(id));
    EXPECT_FALSE(cache.commandQueueWithRegistryID(id));
}

// Eight threads compete for five queues. `held` has the queues currently lent out as the borrowers
// see them, so inserting one that is already there means that two threads got the same queue.
TEST(DeviceCache, ConcurrentBorrowersNeverShareAQueue) {
    FxMTLDeviceCache cache;
    const auto id = MTLCreateSystemDefaultDevice()->registryID();
    std::vector<std::thread> threads;
    std::atomic<int> clashes{0};
    std::mutex seenLock;
    std::set<MTLCommandQueue*> held;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto q = cache.commandQueueWithRegistryID(id);
                // Refusal is normal with more threads than queues; the round is skipped.
                if (!q) continue;
                {
                    std::lock_guard lock(seenLock);
                    if (!held.insert(q.get()).second) ++clashes;
                }
                {
                    // Must be erased before the queue goes back. In the other order, another
                    // thread could borrow and insert it first, and a clash would be counted that
                    // never took place.
                    std::lock_guard lock(seenLock);
                    held.erase(q.get());
                }
                cache.returnCommandQueueToCache(q);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
}

TEST(DeviceCache, LibraryWithoutApplyLevelsGivesNoItem) {
    LogCapture log;
    // The variable has to be set before any item is built, and is unset again below so that later
    // tests load the usual library.
    ASSERT_EQ(::setenv("HUEVISTA_KERNEL_LIBRARY", KERNELS_WITHOUT_LEVELS, 1), 0);
    EXPECT_FALSE(FxMTLDeviceCacheItem::initWithDevice(MTLCreateSystemDefaultDevice()));
    // A device whose item cannot be built is left out of the cache, so requests for it find
    // nothing.
    FxMTLDeviceCache cache;
    EXPECT_TRUE(cache.deviceCaches().empty());
    EXPECT_FALSE(cache.commandQueueWithRegistryID(MTLCreateSystemDefaultDevice()->registryID()));
    ::unsetenv("HUEVISTA_KERNEL_LIBRARY");
    const std::string text = log.text();
    EXPECT_NE(text.find("Warning: Metal newComputePipelineStateWithFunction 'ApplyLevels' failed: "), std::string::npos)
        << text;
    // Building stops at the first pipeline that fails, so the log names no kernel that comes after
    // it.
    EXPECT_EQ(text.find("'ApplyLiftGammaGain'"), std::string::npos);
    EXPECT_EQ(text.find("'ResizeForHistogram'"), std::string::npos) << "no pipeline after the failure";
}

TEST(DeviceCache, ConversionKernelsShareOneFailureName) {
    // Two different kernels log the same name, so a failure message alone does not tell which of
    // them failed.
    EXPECT_STREQ(kernelTableEntry(27)->failureName, "ApplyColorManagementConversion");
    EXPECT_STREQ(kernelTableEntry(28)->failureName, "ApplyColorManagementConversion");
    EXPECT_STREQ(kernelTableEntry(20)->function, "ApplyLevels");
    EXPECT_EQ(kernelTableEntry(22), nullptr);
}

// Together with FakeTile this offers just the calls that the format lookup makes on a tile,
// ioSurface() and then pixelFormat().
struct FakeSurface {
    uint32_t code;
    uint32_t pixelFormat() const { return code; }
};
struct FakeTile {
    FakeSurface surface;
    const FakeSurface* ioSurface() const { return &surface; }
};

// Taking an array of five characters, four and the terminator, makes a literal of another length
// fail to compile. The first character lands in the top byte: "BGRA" gives 0x42475241. Going
// through uint8_t keeps a negative char from spreading its sign bits.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

TEST(DeviceCache, TilePixelFormats) {
    EXPECT_EQ(FxMTLDeviceCache::MTLPixelFormatForImageTile(FakeTile{{fourcc("BGRA")}}), 80u);
    EXPECT_EQ(FxMTLDeviceCache::MTLPixelFormatForImageTile(FakeTile{{fourcc("RGhA")}}), 115u);
    EXPECT_EQ(FxMTLDeviceCache::MTLPixelFormatForImageTile(FakeTile{{fourcc("RGfA")}}), 125u);
    LogCapture log;
    // An unknown code falls back to 115, the half-float format, and the log spells the code out as
    // text.
    EXPECT_EQ(FxMTLDeviceCache::MTLPixelFormatForImageTile(FakeTile{{fourcc("l10r")}}), 115u);
    EXPECT_NE(log.text().find("Got an unexpected pixel format in the IOSurface: l10r"), std::string::npos)
        << log.text();
}

}  // namespace
