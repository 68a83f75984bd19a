/*
 * Pins down the life cycle of a counted object: check-outs raise the user count, the last check-in
 * stamps the release time, and expiry compares that stamp with a given time. Two tests move a fake
 * clock by hand, while the last one reads the real one.
 */
#include <gtest/gtest.h>

#include "gpu/ref_counted_mem_object.h"
#include "tests/gpu/fake_clock.h"

namespace {

struct Counted : RefCountedMemObject {
    explicit Counted(std::uint64_t delay) : RefCountedMemObject(delay) {}
};

TEST(RefCountedMemObject, ExpiresOnlyStrictlyAfterItsDelay) {
    FakeClock clock;
    for (std::uint64_t delay : {kGpuObjectExpiryDelay, kCameraPackExpiryDelay}) {
        Counted object(delay);
        object.checkOut();
        clock.set(50000);
        object.checkIn();
        EXPECT_EQ(object.releaseTime, 50000u);
        // With a delay of 1000, a release at 50000 is kept at 51000 and expired at 51001.
        EXPECT_FALSE(object.isExpired(50000 + delay)) << delay;
        EXPECT_TRUE(object.isExpired(50000 + delay + 1)) << delay;
        EXPECT_FALSE(object.isExpired(0)) << "a clock reading 0 expires nothing";
    }
}

TEST(RefCountedMemObject, OnlyTheLastCheckInStampsAndACheckOutClearsTheStamp) {
    FakeClock clock;
    Counted object(kGpuObjectExpiryDelay);
    object.checkOut();
    object.checkOut();
    clock.set(1000);
    object.checkIn();
    EXPECT_EQ(object.users, 1);
    // One user remains, so the stamp stays 0.
    EXPECT_EQ(object.releaseTime, 0u);
    EXPECT_FALSE(object.isExpired(1000000));  // still checked out
    clock.set(2000);
    object.checkIn();
    EXPECT_EQ(object.releaseTime, 2000u);

    object.checkOut();  // however old the last release, a checked-out object never expires
    EXPECT_EQ(object.releaseTime, 0u);
    EXPECT_FALSE(object.isExpired(1000000));
}

TEST(RefCountedMemObject, CheckInStampsWithTheMachineClockByDefault) {
    // No FakeClock lives here, so the stamp comes from the default clock.
    Counted object(kGpuObjectExpiryDelay);
    object.checkOut();
    object.checkIn();
    EXPECT_GT(object.releaseTime, 0u);
}

}  // namespace
