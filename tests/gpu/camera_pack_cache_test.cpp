/*
 * Exercises the camera pack cache and the view LUT reader against real files that each test's
 * fixture writes to disk. The cache tests check packs out and in by id, set the clock by hand and
 * run expiry, then judge the result by the cached count, by pointer identity and by the text of
 * the exception. The reader tests write a LUT, shorten, damage or lengthen it, and look at the
 * return code and message. Output buffers start at -1, so an untouched first float shows that
 * nothing was converted.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "global_record/rs_exception.h"
#include "tests/gpu/pack_cache_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Turns a failed check-out into its message so that tests can compare text. Other exception types
// pass through and fail the test. On success the pack stays checked out, as nothing here checks it
// in.
std::string checkOutError(DataManager::DataManager& cache, unsigned id) {
    try {
        cache.CameraPackCO(id);
    } catch (const RS::Exception::INVALID_DATAexception& e) {
        return e.what();
    }
    return "no error";
}

TEST(CameraPackCache, ChecksOutOneSharedPackAndDropsItTwoSecondsAfterTheLastCheckIn) {
    PackCacheFixture f;
    f.addPack(42, "CamA");
    DataManager::DataManager& cache = *f.record.dataManager;

    auto first = cache.CameraPackCO(42);
    std::filesystem::remove(f.packPath("CamA"));  // a second read would now fail
    auto second = cache.CameraPackCO(42);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->gamut(), 12);

    // Two check-outs need two check-ins. This one happens before the clock is moved, so the time
    // that counts is that of the second.
    cache.CameraPackCI(42);
    f.clock.set(200000);
    cache.CameraPackCI(42);  // the last check-in stamps 200000
    f.clock.set(202000);
    cache.Expire();
    EXPECT_EQ(cache.cachedPackCount(), 1u);  // 2000 ms: kept
    EXPECT_EQ(cache.CameraPackCO(42).get(), first.get());
    // This check-in stamps 202000, so the wait starts again: at 204001 the pack has been idle for
    // 2001 ms, although the earlier stamp was 200000.
    cache.CameraPackCI(42);
    f.clock.set(204001);
    cache.Expire();
    EXPECT_EQ(cache.cachedPackCount(), 0u);  // 2001 ms: dropped
    EXPECT_EQ(first->gamut(), 12) << "a holder keeps its copy alive";
    // The file was removed at the start, so this check-out fails only if the entry has really left
    // the cache and the disk is tried again.
    EXPECT_NE(checkOutError(cache, 42).find("Camera pack was not found: "), std::string::npos);
}

TEST(CameraPackCache, FailuresNameTheirCauseAndCacheNothing) {
    PackCacheFixture f;
    DataManager::DataManager& cache = *f.record.dataManager;

    // An id not in the camera list, even with a pack file of a matching name on disk.
    std::filesystem::create_directories(std::filesystem::path(f.packPath("P7")).parent_path());
    pack_files::write(f.packPath("P7"), {});
    EXPECT_EQ(checkOutError(cache, 7), "Camera pack metadata was not found!");

    // This id is in the camera list but has no pack file, so the lookup gets one step further than
    // for id 7 and the message names the path.
    f.addProfile(8, "Missing");
    EXPECT_EQ(checkOutError(cache, 8), "Camera pack was not found: " + f.packPath("Missing"));

    pack_files::Contents damaged;
    damaged.corruptChecksum = true;
    f.addPack(9, "Damaged", damaged);
    EXPECT_EQ(checkOutError(cache, 9), "Camera pack did not load: Checksum does not match the original file.");
    // None of the three failed check-outs may leave an entry behind, or the repaired file below
    // would not be read.
    EXPECT_EQ(cache.cachedPackCount(), 0u);

    // Repaired on disk: the next check-out reads it again.
    pack_files::write(f.packPath("Damaged"), {});
    EXPECT_NE(cache.CameraPackCO(9), nullptr);
    cache.CameraPackCI(9);
    cache.CameraPackCI(12345);  // not cached: nothing happens
    EXPECT_EQ(cache.cachedPackCount(), 1u);
}

// Unlike expiry, clean-up does not wait for the check-in: the count falls to 0 while this test
// still holds the pack.
TEST(CameraPackCache, CleanupDropsPacksStillCheckedOut) {
    PackCacheFixture f;
    f.addPack(3, "CamA");
    auto pack = f.record.dataManager->CameraPackCO(3);
    f.record.dataManager->Cleanup();
    EXPECT_EQ(f.record.dataManager->cachedPackCount(), 0u);
    f.record.dataManager->CameraPackCI(3);  // after clean-up: ignored
}

TEST(ReadTexture, ReadsAWholeViewLutAndReportsEachFailingStep) {
    PackCacheFixture f;
    // The output has four floats per entry where the payload has three, so entry n starts at float
    // 4n in the buffer and at 3n in the file.
    std::vector<float> out(DataManager::DataManager::kScratchFloats, -1.0f);
    char err[1024] = {};

    f.writeViewLut("Whole", 64 * 64 * 64 * 3, [](std::size_t i) { return static_cast<float>(i % 1000) / 1000.0f; });
    ASSERT_EQ(DataManager::DataManager::ReadTexture(f.viewLutPath("Whole"), out.data(), err), 0) << err;
    EXPECT_FLOAT_EQ(out[4], 0.003f);  // entry 1's red is payload float 3
    EXPECT_FLOAT_EQ(out[7], 1.0f);    // alpha

    // One float fewer than the 786432 that 64^3 RGB entries need, the smallest possible shortfall.
    f.writeViewLut("Short", 64 * 64 * 64 * 3 - 1, [](std::size_t) { return 0.5f; });
    EXPECT_EQ(DataManager::DataManager::ReadTexture(f.viewLutPath("Short"), out.data(), err), 2);
    EXPECT_STREQ(err, "Lut is truncated!");

    EXPECT_EQ(DataManager::DataManager::ReadTexture(f.viewLutPath("Absent"), out.data(), err), -3);
}

TEST(ReadTexture, RefusesAViewLutWithADamagedTableOrValuesThatAreNotNumbers) {
    PackCacheFixture f;
    f.writeViewLut("Whole", 64 * 64 * 64 * 3, [](std::size_t) { return 0.5f; });
    const std::string whole = hvtest::read_file(f.viewLutPath("Whole"));
    // 786432 floats of 4 bytes make 3145728 bytes, and the trailer adds 429. The offsets below
    // rest on this size, so the test stops here if it differs.
    ASSERT_EQ(whole.size(), 3146157u);
    // The trailer starts with the 256-byte substitution table, so this is the offset of its first
    // entry.
    const std::size_t table = whole.size() - 429;

    std::string zeroedTable = whole, twoEqualEntries = whole;
    std::fill(zeroedTable.begin() + table, zeroedTable.begin() + table + 256, '\0');
    // Copies one entry over its neighbour, so one value occurs twice and another is lost. A check
    // that looked only for an all-zero table would miss this.
    twoEqualEntries[table + 7] = twoEqualEntries[table + 8];
    struct Case {
        const char* name;
        std::string bytes;
        int code;
        const char* message;
    };
    // The table is located from the end of the file. With one byte appended, the 256 bytes taken
    // as the table start one too late: they lose its first entry and gain the byte that follows
    // it.
    const Case cases[] = {
        // Appended bytes move the table to where the filler was.
        {"Appended", whole + std::string(100, '\x01'), 7, "has a damaged substitution table!"},
        {"OneMore", whole + "x", 7, "has a damaged substitution table!"},
        {"ZeroedTable", zeroedTable, 7, "has a damaged substitution table!"},
        {"TwoEqualEntries", twoEqualEntries, 7, "has a damaged substitution table!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hvtest::write_file(f.viewLutPath(c.name), c.bytes);
        std::vector<float> out(DataManager::DataManager::kScratchFloats, -1.0f);
        char err[1024] = {};
        EXPECT_EQ(DataManager::DataManager::ReadTexture(f.viewLutPath(c.name), out.data(), err), c.code);
        EXPECT_EQ(std::string(err), "View LUT file " + f.viewLutPath(c.name) + " " + c.message);
        EXPECT_EQ(out[0], -1.0f) << "nothing is converted from a damaged file";
    }
}

TEST(ReadTexture, RefusesNaNsAndInfinities) {
    const struct {
        const char* name;
        float value;
    } cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
        {"Infinity", std::numeric_limits<float>::infinity()},
        {"MinusInfinity", -std::numeric_limits<float>::infinity()},
    };
    PackCacheFixture f;
    // Static so that the lambda below can read it without capturing anything.
    static float bad = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bad = c.value;
        // The last value of the table (blue of the last entry) only.
        f.writeViewLut(c.name, 64 * 64 * 64 * 3, [](std::size_t i) { return i == 64 * 64 * 64 * 3 - 1 ? bad : 0.5f; });
        std::vector<float> out(DataManager::DataManager::kScratchFloats, -1.0f);
        char err[1024] = {};
        EXPECT_EQ(DataManager::DataManager::ReadTexture(f.viewLutPath(c.name), out.data(), err), 8);
        EXPECT_EQ(std::string(err),
                  "View LUT file " + f.viewLutPath(c.name) + " holds values that are not finite numbers!");
        EXPECT_EQ(out[0], -1.0f);
    }
}

// A longer payload is accepted and read for its first 64^3 entries; the file is never read whole,
// so even one of a gigabyte and a half (sparse on disk) costs the table's few megabytes.
TEST(ReadTexture, ReadsOnlyTheStartOfALongerPayload) {
    PackCacheFixture f;
    // The five surplus floats are -7, a value that would stand out if it reached the output.
    f.writeViewLut("Longer", 64 * 64 * 64 * 3 + 5, [](std::size_t i) { return i < 64 * 64 * 64 * 3 ? 0.25f : -7.0f; });
    std::vector<float> out(DataManager::DataManager::kScratchFloats, -1.0f);
    char err[1024] = {};
    ASSERT_EQ(DataManager::DataManager::ReadTexture(f.viewLutPath("Longer"), out.data(), err), 0) << err;
    // The last float is alpha, so the one before it is the blue of the last entry.
    EXPECT_EQ(out[out.size() - 2], 0.25f);

    // The same payload start and trailer around a sparse gap of 1.5 GiB.
    f.writeViewLut("Whole", 64 * 64 * 64 * 3, [](std::size_t i) { return static_cast<float>(i % 7); });
    const std::string whole = hvtest::read_file(f.viewLutPath("Whole"));
    const std::string huge = f.viewLutPath("Huge");
    {
        // The inner block closes the stream, so everything is flushed before the reader opens the
        // file.
        std::ofstream file(huge, std::ios::binary);
        file.write(whole.data(), static_cast<std::streamsize>(whole.size() - 429));
        // Seeking past the end and then writing leaves a hole that takes up no disk blocks where
        // the file system supports sparse files. The trailer still ends the file, where the reader
        // looks for it.
        file.seekp(static_cast<std::streamoff>(3) << 29);  // 1.5 GiB
        file.write(whole.data() + whole.size() - 429, 429);
        ASSERT_TRUE(file.good());
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    ASSERT_EQ(DataManager::DataManager::ReadTexture(huge, out.data(), err), 0) << err;
    getrusage(RUSAGE_SELF, &after);
    // 15 % 7 is 1, so this value comes from the right place in the payload and not from the zeros
    // of the gap.
    EXPECT_EQ(out[4 * 5], 1.0f);  // entry 5's red is payload float 15
    // The figure is a high-water mark for the whole process, so the difference is only what this
    // call added to the earlier peak. The limit is 64 MiB, far below the file's size.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
}

}  // namespace
