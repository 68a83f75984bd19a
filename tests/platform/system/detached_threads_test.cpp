// Detached threads counted in groups: a wait ends only once every thread of its group has ended,
// whatever the other groups run.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/system/detached_threads.h"

namespace {

using std::chrono::milliseconds;

TEST(DetachedThreads, AWaitEndsOnceEveryThreadOfItsGroupHasEnded) {
    DetachedThreads downloads, rotations;
    EXPECT_TRUE(downloads.waitForAll(milliseconds(0)));  // none started

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    bool ranWhole = false;
    downloads.start([released, &ranWhole] {
        released.wait();
        ranWhole = true;
    });
    rotations.start([] {});

    EXPECT_TRUE(rotations.waitForAll(std::chrono::minutes(1)));  // the other group's thread counts not
    EXPECT_FALSE(downloads.waitForAll(milliseconds(0)));        // still held
    release.set_value();
    ASSERT_TRUE(downloads.waitForAll(std::chrono::minutes(1)));
    EXPECT_TRUE(ranWhole);  // the count drops after the body's last step
}

}  // namespace
