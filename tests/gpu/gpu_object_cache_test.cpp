#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_science/white_balance.h"
#include "global_record/rs_exception.h"
#include "gpu/fx_mtl_device_cache.h"
#include "platform/compute/compute_testing.h"
#include "platform/compute/metal.h"
#include "tests/gpu/cache_fixture.h"

namespace {

std::uint64_t firstGpu() { return MTLCopyAllDevices().front()->registryID(); }

// Reads texel (r, g, b) of a 64^3 RGBA float cube texture.
std::vector<float> texel(const std::shared_ptr<MTLTexture>& texture, unsigned r, unsigned g, unsigned b) {
    std::vector<float> rgba(4);
    texture->getBytes(rgba.data(), 16, 16, MTLRegionMake3D(r, g, b, 1, 1, 1), 0, 0);
    return rgba;
}

template <typename Exception, typename Call>
std::string errorOf(Call call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(GpuObjectCacheKeys, WhiteBalanceKeysTruncateSinglePrecisionProducts) {
    using DataManager::DataManagerMetal;
    EXPECT_EQ(DataManagerMetal::HuevistaTexKey(5, 9), "HV_5_9");
    EXPECT_EQ(DataManagerMetal::ViewLutKey(42), "VIEW_42");
    EXPECT_EQ(DataManagerMetal::ColorSpaceModelKey(42), "CSM_42");
    const struct {
        float temperature, tint;
        const char* key;
    } cases[] = {
        {12.34f, 0.5f, "TEMP_TINT_7_123_50"},
        {12.36f, 0.5f, "TEMP_TINT_7_123_50"},  // one matrix per 0.1 of temperature
        {-0.05f, 0.0f, "TEMP_TINT_7_0_0"},     // toward zero on both sides
        {0.05f, -0.009f, "TEMP_TINT_7_0_0"},
        {5600.3f, 0.29f, "TEMP_TINT_7_56003_29"},  // in double these would be 56002 and 28
        {-12.34f, -0.5f, "TEMP_TINT_7_-123_-50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataManagerMetal::WhiteBalanceKey(7, c.temperature, c.tint), c.key) << c.temperature << " " << c.tint;
}

class GpuObjectCache : public ::testing::Test {
protected:
    void SetUp() override {
        pack_files::Contents source;
        source.reverse = nullptr;  // a pack that can only be a source
        source.forward = [](math::vector3<float> v) {
            return math::vector3<float>{0.5f * v.x, 0.5f * v.y, 0.5f * v.z};
        };
        pack_files::Contents target;
        target.forward = nullptr;
        target.reverse = [](math::vector3<float> v) { return math::vector3<float>{v.y, v.z, v.x}; };  // rotated
        f.addPack(5, "Source", source, "SourceView");
        f.addPack(9, "Target", target);
        src = f.record.dataManager->CameraPackCO(5);
        tgt = f.record.dataManager->CameraPackCO(9);
    }
    DataManager::DataManagerMetal& cache() { return *f.record.gpuCache; }

    CacheFixture f;
    std::shared_ptr<camerapack::pack> src, tgt;
};

TEST_F(GpuObjectCache, CameraMatchIsComposedOncePerGpuForwardThenReverse) {
    const std::uint64_t gpu = firstGpu();
    auto lut = cache().HuevistaTexCO(gpu, src, tgt, 5, 9);
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(cache().HuevistaTexCO(gpu, src, tgt, 5, 9), lut);  // a hit: the same texture
    EXPECT_EQ(cache().cachedObjectCount(), 1u);
    // Each entry through the source's forward LUT (halved), then the target's reverse (rotated).
    for (auto [r, g, b] : {std::array<unsigned, 3>{63, 0, 21}, {10, 42, 63}, {0, 0, 0}}) {
        const auto value = texel(lut, r, g, b);
        EXPECT_NEAR(value[0], 0.5f * g / 63.0f, 1e-5f);
        EXPECT_NEAR(value[1], 0.5f * b / 63.0f, 1e-5f);
        EXPECT_NEAR(value[2], 0.5f * r / 63.0f, 1e-5f);
    }

    // A GPU attached later composes its own under the same key text.
    const std::uint64_t later = compute_testing::attachDevice()->registryID();
    FxMTLDeviceCache::deviceCache()->returnCommandQueueToCache(
        FxMTLDeviceCache::deviceCache()->commandQueueWithRegistryID(later));  // the render's first call names it
    auto other = cache().HuevistaTexCO(later, src, tgt, 5, 9);
    EXPECT_NE(other, lut);
    EXPECT_EQ(cache().cachedObjectCount(), 2u);
    for (std::uint64_t id : {gpu, gpu, later}) cache().HuevistaTexCI(id, 5, 9);
}

TEST_F(GpuObjectCache, FailedCompositionCachesNothingAndReachesTheCaller) {
    const std::uint64_t gpu = firstGpu();
    cache().ColorSpaceModelCO(gpu, src, 5);  // something already cached stays as it is
    ASSERT_EQ(cache().cachedObjectCount(), 1u);

    compute_testing::failNextCommandBuffer("device lost \xC3\xA9");
    EXPECT_EQ(errorOf<RS::Exception::MetalException>([&] { cache().HuevistaTexCO(gpu, src, tgt, 5, 9); }),
              "Error: render failed: device lost ??");
    EXPECT_EQ(cache().cachedObjectCount(), 1u);

    // Every queue of the GPU borrowed by renders in flight: no queue for the composition.
    std::vector<std::shared_ptr<MTLCommandQueue>> borrowed;
    while (auto queue = FxMTLDeviceCache::deviceCache()->commandQueueWithRegistryID(gpu)) borrowed.push_back(queue);
    EXPECT_NE(errorOf<RS::Exception::MetalException>([&] { cache().HuevistaTexCO(gpu, src, tgt, 5, 9); }), "no error");
    EXPECT_EQ(cache().cachedObjectCount(), 1u);
    for (auto& queue : borrowed) FxMTLDeviceCache::deviceCache()->returnCommandQueueToCache(queue);

    // A pack without a composable LUT is refused as invalid data (the source has no reverse LUT).
    EXPECT_NE(errorOf<RS::Exception::INVALID_DATAexception>([&] { cache().HuevistaTexCO(gpu, tgt, src, 9, 5); }),
              "no error");
    EXPECT_EQ(cache().cachedObjectCount(), 1u);

    // The queues all came back: the composition works now.
    EXPECT_NE(cache().HuevistaTexCO(gpu, src, tgt, 5, 9), nullptr);
    EXPECT_EQ(cache().cachedObjectCount(), 2u);
    cache().HuevistaTexCI(gpu, 5, 9);
    cache().ColorSpaceModelCI(gpu, 5);
}

TEST_F(GpuObjectCache, ViewLutsComeFromTheDelogNamedFile) {
    const std::uint64_t gpu = firstGpu();
    EXPECT_EQ(errorOf<RS::Exception::INVALID_DATAexception>([&] { cache().ViewLutTexCO(gpu, 9); }),
              "View lut does not exist: " + std::string(f.record.viewLutDir) + "/.tin");
    EXPECT_EQ(errorOf<RS::Exception::INVALID_DATAexception>([&] { cache().ViewLutTexCO(gpu, 77); }),
              "Camera pack metadata was not found!");

    f.writeViewLut("SourceView", 64 * 64 * 64 * 3 - 3, [](std::size_t) { return 0.25f; });
    EXPECT_EQ(errorOf<RS::Exception::INVALID_DATAexception>([&] { cache().ViewLutTexCO(gpu, 5); }),
              "Failed to load color texture data into system buffer:\nLut is truncated!");
    EXPECT_EQ(cache().cachedObjectCount(), 0u);

    f.writeViewLut("SourceView", 64 * 64 * 64 * 3, [](std::size_t i) { return static_cast<float>(i) / 1e6f; });
    auto lut = cache().ViewLutTexCO(gpu, 5);
    const auto value = texel(lut, 1, 0, 0);  // entry 1: payload floats 3, 4, 5
    EXPECT_FLOAT_EQ(value[0], 3e-6f);
    EXPECT_FLOAT_EQ(value[2], 5e-6f);
    EXPECT_FLOAT_EQ(value[3], 1.0f);
    cache().ViewLutTexCI(gpu, 5);
}

TEST_F(GpuObjectCache, ModelsAndWhiteBalanceMatricesMirrorThePack) {
    const std::uint64_t gpu = firstGpu();
    MetalColorSpaceModel* model = cache().ColorSpaceModelCO(gpu, src, 5);
    EXPECT_EQ(model->getCvToLinLen(), 3u);  // the two curves differ in length
    EXPECT_EQ(model->getLinToCvLen(), 2u);
    EXPECT_EQ(model->getCvToLinBuffer()->length(), 24u);
    EXPECT_EQ(model->getLinToCvBuffer()->length(), 16u);
    EXPECT_FLOAT_EQ(static_cast<const float*>(model->getCvToLinBuffer()->contents())[3], 0.18f);
    EXPECT_EQ(model->users, 1);
    EXPECT_EQ(cache().ColorSpaceModelCO(gpu, src, 5), model);
    EXPECT_EQ(model->users, 2);

    MetalMatrix* a = cache().WhiteBalanceBufferCO(gpu, src, 5, 12.34f, 3.0f);
    MetalMatrix* b = cache().WhiteBalanceBufferCO(gpu, src, 5, 12.36f, 3.0f);
    EXPECT_EQ(a, b);
    colorscience::white_balance_model wb(src->gamut());
    wb.set_kelvin(12.34f);
    wb.set_tint(3.0f);
    const math::matrix4<float> expected = wb.white_balance_matrix();
    const float* values = static_cast<const float*>(a->getBuffer()->contents());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(values[i], expected.m[i]) << i;
}

TEST_F(GpuObjectCache, ExpiryIsOnePassASecondForAllGpusAndDropsAfterMoreThanASecond) {
    const std::uint64_t gpu = firstGpu();
    f.clock.set(10000);
    cache().ColorSpaceModelCO(gpu, src, 5);
    cache().ColorSpaceModelCI(gpu, 5);  // released at 10000
    f.record.dataManager->CameraPackCI(5);
    f.record.dataManager->CameraPackCI(9);  // packs released at 10000

    f.clock.set(11000);
    cache().Expire(gpu);
    EXPECT_EQ(cache().cachedObjectCount(), 1u);  // exactly 1000 ms: kept
    EXPECT_EQ(f.record.nextExpiryTime, 12000u);

    f.clock.set(11500);
    cache().Expire(gpu + 12345);  // another GPU's pass inside the second: nothing runs
    f.clock.set(12000);
    cache().Expire(gpu);  // not later than the gate
    EXPECT_EQ(cache().cachedObjectCount(), 1u);
    EXPECT_EQ(f.record.nextExpiryTime, 12000u);

    f.clock.set(12001);
    cache().Expire(gpu);
    EXPECT_EQ(cache().cachedObjectCount(), 0u);
    EXPECT_EQ(f.record.dataManager->cachedPackCount(), 0u);  // packs: 2001 ms, dropped by the same pass
}

TEST_F(GpuObjectCache, ExpiryLeavesOtherGpusAndCheckedOutObjects) {
    const std::uint64_t gpu = firstGpu();
    f.clock.set(10000);
    cache().ColorSpaceModelCO(gpu, src, 5);  // stays checked out
    cache().ColorSpaceModelCO(gpu, tgt, 9);
    cache().ColorSpaceModelCI(gpu, 9);
    f.clock.set(60000);
    cache().Expire(gpu + 1);  // a pass for another GPU drops none of this GPU's objects
    EXPECT_EQ(cache().cachedObjectCount(), 2u);
    f.clock.set(70000);
    cache().Expire(gpu);
    EXPECT_EQ(cache().cachedObjectCount(), 1u);
    cache().ColorSpaceModelCI(gpu, 5);
    cache().Cleanup();
    EXPECT_EQ(cache().cachedObjectCount(), 0u);
}

}  // namespace
