/*
 * Puts a settable time source behind the reference-counted objects from construction to
 * destruction; the time is one static atomic, so all instances share it.
 */
#pragma once
// A cache clock that tests move by hand, so expiry is tested without waiting.

#include <atomic>
#include <cstdint>

#include "gpu/ref_counted_mem_object.h"

class FakeClock {
public:
    FakeClock() {
        // Starts well above 0, because nothing expires at a clock reading of 0.
        now().store(100000);
        SetRefCountedClockForTesting(&read);
    }
    ~FakeClock() { SetRefCountedClockForTesting(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void set(std::uint64_t ms) { now().store(ms); }
    void advance(std::uint64_t ms) { now().fetch_add(ms); }
    std::uint64_t get() const { return now().load(); }

private:
    static std::atomic<std::uint64_t>& now() {
        static std::atomic<std::uint64_t> value{0};
        return value;
    }
    static std::uint64_t read() { return now().load(); }
};
