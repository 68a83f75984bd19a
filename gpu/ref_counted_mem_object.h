#pragma once
// The bookkeeping of every cached object: how many check-outs are not yet checked in, when the
// last user checked it in, and how long an unused object may stay cached after that. Counts and
// stamps are read and written only under the render lock that guards both caches.

#include <cstdint>

// The millisecond clock of every check-in stamp and expiry test: GetTickCount(), unless a test
// has installed another (so that expiry can be tested without waiting).
std::uint64_t RefCountedClock();
// Installs `clock` as the cache clock; nullptr restores GetTickCount().
void SetRefCountedClockForTesting(std::uint64_t (*clock)());

class RefCountedMemObject {
public:
    virtual ~RefCountedMemObject() = default;
    RefCountedMemObject(const RefCountedMemObject&) = delete;
    RefCountedMemObject& operator=(const RefCountedMemObject&) = delete;

    // A new user: the object cannot expire until it is checked in again.
    void checkOut() {
        ++users;
        releaseTime = 0;
    }
    // A user is done; the last one stamps the release time.
    void checkIn() {
        if (users-- == 1) releaseTime = RefCountedClock();
    }
    // No users, a running clock, and more than expiryDelay ms since the last check-in
    // (unsigned 64-bit arithmetic).
    bool isExpired(std::uint64_t now) const { return users == 0 && now != 0 && now - releaseTime > expiryDelay; }

    std::int32_t users = 0;
    std::uint64_t releaseTime = 0;
    std::uint64_t expiryDelay = 0;

protected:
    explicit RefCountedMemObject(std::uint64_t delay) : expiryDelay(delay) {}
};

// The expiry delays: GPU objects and camera packs.
inline constexpr std::uint64_t kGpuObjectExpiryDelay = 1000;
inline constexpr std::uint64_t kCameraPackExpiryDelay = 2000;
