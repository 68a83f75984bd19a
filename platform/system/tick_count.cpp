/*
 * Reads the monotonic clock, which setting the wall clock does not move.
 */
#include "platform/system/tick_count.h"

#include <ctime>

std::uint64_t GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nanoseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
    // 2 s and 5999999 ns give 2005.
    return nanoseconds / 1000000ull;
}
