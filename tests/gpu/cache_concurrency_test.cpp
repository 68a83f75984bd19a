// Several render threads checking camera packs and GPU objects out and in under the render lock,
// with expiry passes in between, as concurrent renders do.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gpu/pthread_lock_guard.h"
#include "tests/gpu/cache_fixture.h"

namespace {

// Each frame takes the render lock twice, once to check everything out and once to check it in and
// run expiry. Between the two, other threads can expire the cache while this frame is still
// reading its model, matrix and texture.
TEST(CacheConcurrency, RendersShareAndReturnEveryObject) {
    CacheFixture f;
    f.addPack(5, "Source", {}, "SourceView");
    f.addPack(9, "Target", {});
    f.writeViewLut("SourceView", 64 * 64 * 64 * 3, [](std::size_t) { return 0.5f; });
    GlobalData& record = f.record;
    const std::uint64_t gpu = MTLCopyAllDevices().front()->registryID();

    constexpr int kThreads = 4;
    constexpr int kFrames = 12;
    std::atomic<int> failures{0};
    std::vector<std::thread> renders;
    for (int t = 0; t < kThreads; ++t) {
        renders.emplace_back([&, t] {
            for (int frame = 0; frame < kFrames; ++frame) {
                // Gives three temperatures, 5000, 5100 and 5200. At the same frame number threads
                // 0 and 3 ask for the same one while threads 1 and 2 ask for others, so matrices
                // are both shared and distinct.
                const float temperature = 5000.0f + 100.0f * ((t + frame) % 3);
                // Declared outside the try block because they are read after its lock has been
                // released.
                std::shared_ptr<camerapack::pack> src, tgt;
                MetalColorSpaceModel* model = nullptr;
                MetalMatrix* matrix = nullptr;
                std::shared_ptr<MTLTexture> match, view;
                try {
                    PthreadLockGuard lock(record.renderLock);
                    src = record.dataManager->CameraPackCO(5);
                    tgt = record.dataManager->CameraPackCO(9);
                    model = record.gpuCache->ColorSpaceModelCO(gpu, src, 5);
                    matrix = record.gpuCache->WhiteBalanceBufferCO(gpu, src, 5, temperature, 0.0f);
                    match = record.gpuCache->HuevistaTexCO(gpu, src, tgt, 5, 9);
                    view = record.gpuCache->ViewLutTexCO(gpu, 5);
                } catch (const std::exception&) {
                    // Skips the check-ins for this frame. The count alone then fails the test at
                    // the end.
                    ++failures;
                    continue;
                }
                // The frame reads what it checked out, without the lock.
                float texel[4];
                // Reads the last entry of the 64-wide cube: one texel of four floats, 16 bytes,
                // whose alpha must be 1.
                match->getBytes(texel, 16, 16, MTLRegionMake3D(63, 63, 63, 1, 1, 1), 0, 0);
                if (model->getCvToLinLen() != 3 || matrix->getBuffer()->length() != 64 || texel[3] != 1.0f) ++failures;
                f.clock.advance(300);
                {
                    PthreadLockGuard lock(record.renderLock);
                    record.gpuCache->ColorSpaceModelCI(gpu, 5);
                    // Must repeat the temperature used at check-out, since that value tells the
                    // matrices apart.
                    record.gpuCache->WhiteBalanceBufferCI(gpu, 5, temperature, 0.0f);
                    record.gpuCache->HuevistaTexCI(gpu, 5, 9);
                    record.gpuCache->ViewLutTexCI(gpu, 5);
                    record.dataManager->CameraPackCI(5);
                    record.dataManager->CameraPackCI(9);
                    record.gpuCache->Expire(gpu);
                }
            }
        });
    }
    // All threads must have ended before the failure count and the cache counts are final.
    for (auto& render : renders) render.join();
    EXPECT_EQ(failures.load(), 0);

    // Every check-out was checked in: a late pass drops everything.
    f.clock.advance(10000);
    PthreadLockGuard lock(record.renderLock);
    record.gpuCache->Expire(gpu);
    EXPECT_EQ(record.gpuCache->cachedObjectCount(), 0u);
    EXPECT_EQ(record.dataManager->cachedPackCount(), 0u);
}

}  // namespace
