/*
 * Checks how the GPU objects one frame needs are gathered into a texture list and a spline record,
 * and how they are checked back in. The fixture holds a source pack under id 5, a target under id
 * 9 and the choices that select the objects. Each successful gather is paired with a check-in,
 * after which the tests look at user counts, the number of cached objects and what expires.
 * Failures are provoked by a null source pack, a deleted view LUT file and a failing allocation.
 */
#include <gtest/gtest.h>

#include "gpu/frame_gpu_objects.h"
#include "tests/gpu/cache_fixture.h"
#include "tests/support/allocation_failure.h"

namespace {

class FrameGPUObjects : public ::testing::Test {
protected:
    void SetUp() override {
        pack_files::Contents source, target;
        // The source has no reverse LUT and the target no forward one, so a camera match can be
        // composed only from 5 to 9.
        source.reverse = nullptr;
        target.forward = nullptr;
        f.addPack(5, "Source", source, "SourceView");
        f.addPack(9, "Target", target, "TargetView");
        for (const char* delog : {"SourceView", "TargetView"})
            f.writeViewLut(delog, 64 * 64 * 64 * 3, [](std::size_t) { return 0.5f; });
        src = f.record.dataManager->CameraPackCO(5);
        tgt = f.record.dataManager->CameraPackCO(9);
        choice.registryID = MTLCopyAllDevices().front()->registryID();
        choice.sourceCameraID = 5;
        choice.targetCameraID = 9;
        choice.targetPackLoaded = true;
    }

    // Users of each cached object, through a fresh check-out and check-in of its key.
    int modelUsers(unsigned id) {
        MetalColorSpaceModel* model = f.record.gpuCache->ColorSpaceModelCO(choice.registryID, src, id);
        // The check-out just above counts as one user, so a model that no frame holds reads 1 here
        // and gives 0.
        const int users = model->users - 1;
        f.record.gpuCache->ColorSpaceModelCI(choice.registryID, id);
        return users;
    }

    CacheFixture f;
    std::shared_ptr<camerapack::pack> src, tgt;
    FrameObjectChoice choice;
    FrameTextureList textures;
    SplineData splines;
};

TEST_F(FrameGPUObjects, GathersWhatTheFrameUsesAndChecksItAllBackIn) {
    choice.whiteBalanceOn = true;
    choice.temperature = 12.0f;
    choice.cameraMatchOn = true;
    choice.outputTransformOn = true;
    FxError error;
    ASSERT_TRUE(GatherFrameGPUObjects(f.record, textures, splines, src, tgt, choice, &error));
    EXPECT_NE(splines.sourceModel, nullptr);
    EXPECT_NE(splines.targetModel, nullptr);
    EXPECT_NE(splines.whiteBalance, nullptr);
    EXPECT_NE(textures[0], nullptr);
    ASSERT_NE(textures[1], nullptr);
    // A second check-out under the target's key must return the very texture the frame got. It
    // adds a user, so the check-in below has to balance it or the texture would not expire at the
    // end.
    EXPECT_EQ(f.record.gpuCache->ViewLutTexCO(choice.registryID, 9), textures[1]) << "the target's view LUT";
    f.record.gpuCache->ViewLutTexCI(choice.registryID, 9);
    // Two colour-space models, the white-balance matrix, the camera match and the view LUT.
    EXPECT_EQ(f.record.gpuCache->cachedObjectCount(), 5u);

    CheckInFrameGPUObjects(f.record, textures, splines, choice);
    EXPECT_EQ(splines.sourceModel, nullptr);
    EXPECT_EQ(textures[1], nullptr);
    // Five seconds is well past the objects' expiry delay, so anything still cached after the pass
    // would be one that kept a user.
    f.clock.advance(5000);
    f.record.gpuCache->Expire(choice.registryID);
    EXPECT_EQ(f.record.gpuCache->cachedObjectCount(), 0u) << "every object was checked in";
}

TEST_F(FrameGPUObjects, ViewLutOnlyForRec709ProjectsAndOfTheSourceWithoutATarget) {
    choice.outputTransformOn = true;
    for (int project : {1, 2, 3}) {
        choice.projectColorSpace = project;
        // The error pointer may be null when the caller does not want the details.
        ASSERT_TRUE(GatherFrameGPUObjects(f.record, textures, splines, src, tgt, choice, nullptr));
        EXPECT_EQ(textures[1], nullptr) << project;
        // The check-in has to cope with an empty view LUT slot, as the output transform is on but
        // no LUT was gathered.
        CheckInFrameGPUObjects(f.record, textures, splines, choice);
    }
    // Project 0 does get a view LUT, and with no target loaded its key uses the source id 5
    // instead of 9.
    choice.projectColorSpace = 0;
    choice.targetPackLoaded = false;
    ASSERT_TRUE(GatherFrameGPUObjects(f.record, textures, splines, src, nullptr, choice, nullptr));
    EXPECT_EQ(splines.targetModel, nullptr);
    EXPECT_EQ(f.record.gpuCache->ViewLutTexCO(choice.registryID, 5), textures[1]) << "the source's view LUT";
    f.record.gpuCache->ViewLutTexCI(choice.registryID, 5);
    CheckInFrameGPUObjects(f.record, textures, splines, choice);
}

TEST_F(FrameGPUObjects, OneFailingObjectChecksTheOthersBackIn) {
    // The white-balance matrix cannot be made without the source pack: the target model already
    // checked out goes back, the camera match and view LUT are not tried.
    choice.whiteBalanceOn = true;
    choice.cameraMatchOn = true;
    choice.outputTransformOn = true;
    FxError error;
    EXPECT_FALSE(GatherFrameGPUObjects(f.record, textures, splines, nullptr, tgt, choice, &error));
    EXPECT_EQ(error.domain, FxPlugErrorDomain);
    EXPECT_EQ(error.code, 101002);
    EXPECT_EQ(error.localizedDescription, "Failed to load Metal textures!");
    EXPECT_EQ(splines.targetModel, nullptr);
    EXPECT_EQ(textures[0], nullptr);
    EXPECT_EQ(f.record.gpuCache->cachedObjectCount(), 1u);  // only the target model, unused
    EXPECT_EQ(modelUsers(9), 0);

    // A view LUT missing on disk fails the frame after everything else was had.
    std::filesystem::remove(f.viewLutPath("TargetView"));
    // With the source pack supplied and white balance off, gathering now gets past both models and
    // the camera match before it fails.
    choice.whiteBalanceOn = false;
    EXPECT_FALSE(GatherFrameGPUObjects(f.record, textures, splines, src, tgt, choice, &error));
    EXPECT_EQ(error.code, 101002);
    EXPECT_EQ(modelUsers(5), 0);
    EXPECT_EQ(modelUsers(9), 0);
    // One reference is the cache's and the other is the temporary returned by this call. A texture
    // still held in the frame's list would make it 3.
    EXPECT_EQ(f.record.gpuCache->HuevistaTexCO(choice.registryID, src, tgt, 5, 9).use_count(), 2)
        << "the camera match is cached but held by no frame";
    f.record.gpuCache->HuevistaTexCI(choice.registryID, 5, 9);
}

TEST_F(FrameGPUObjects, RunningOutOfMemoryInACheckOutChecksTheOthersBackIn) {
    choice.whiteBalanceOn = true;
    choice.outputTransformOn = true;
    // This first frame fills the cache, so that the later frame makes no large allocation for the
    // view LUT.
    ASSERT_TRUE(GatherFrameGPUObjects(f.record, textures, splines, src, tgt, choice, nullptr));
    CheckInFrameGPUObjects(f.record, textures, splines, choice);

    // The models, the white-balance matrix and the view LUT are cached now; the camera match is
    // composed in this frame, and the composition's cube is the one allocation that fails.
    choice.cameraMatchOn = true;
    FxError error;
    bool gathered = true;
    {
        // The limit is 1,048,576 bytes, while a 64^3 cube of three floats per entry takes
        // 3,145,728. The block ends the forced failure before the checks and the second gather,
        // and fired() has to be asked while the object still exists.
        hvtest::FailLargeAllocation outOfMemory(1 << 20);
        gathered = GatherFrameGPUObjects(f.record, textures, splines, src, tgt, choice, &error);
        EXPECT_TRUE(outOfMemory.fired());
    }
    EXPECT_FALSE(gathered);
    EXPECT_EQ(error.code, 101002);
    EXPECT_EQ(splines.sourceModel, nullptr);
    EXPECT_EQ(splines.whiteBalance, nullptr);
    EXPECT_EQ(textures[0], nullptr);
    EXPECT_EQ(textures[1], nullptr);
    EXPECT_EQ(modelUsers(5), 0);
    EXPECT_EQ(modelUsers(9), 0);

    // Everything was checked back in: it all expires, and the next frame gathers as usual.
    f.clock.advance(5000);
    f.record.gpuCache->Expire(choice.registryID);
    EXPECT_EQ(f.record.gpuCache->cachedObjectCount(), 0u);
    ASSERT_TRUE(GatherFrameGPUObjects(f.record, textures, splines, src, tgt, choice, nullptr));
    EXPECT_NE(textures[0], nullptr);
    CheckInFrameGPUObjects(f.record, textures, splines, choice);
}

TEST(FrameKernelChoices, FalseColourKernelsAndProjectKeys) {
    // Indexes 4 and -1 have no kernel of their own and give 23, the same as index 2.
    const int falseColour[][2] = {{0, 25}, {1, 26}, {2, 23}, {3, 24}, {4, 23}, {-1, 23}};
    for (const auto& [index, kernel] : falseColour) EXPECT_EQ(GetFalseColorKernelID(index), kernel) << index;
    EXPECT_EQ(getProjectGamut(0), 12);
    EXPECT_EQ(getProjectGamut(7), 15);
    // Project 3 gives 17, the same key as project 0.
    const int transfer[][2] = {{0, 17}, {1, 24}, {2, 31}, {3, 17}};
    for (const auto& [project, key] : transfer) EXPECT_EQ(getProjectTransferFunction(project), key) << project;
}

}  // namespace
