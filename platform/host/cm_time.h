#pragma once
// The host's time value: a rational number of seconds (value / timescale) with flags and an
// epoch, passed by value everywhere and handed back to the host unchanged.

#include <compare>
#include <cstdint>

struct CMTime {
    std::int64_t value = 0;
    std::int32_t timescale = 1;
    std::uint32_t flags = 1;  // valid
    std::int64_t epoch = 0;
};

inline CMTime CMTimeMake(std::int64_t value, std::int32_t timescale) { return CMTime{value, timescale, 1, 0}; }

inline double CMTimeGetSeconds(CMTime time) {
    return time.timescale <= 0 ? 0.0 : static_cast<double>(time.value) / time.timescale;
}

// Orders two times by the number of seconds they stand for, exactly (cross-multiplied in 128
// bits), so 1/2 and 2/4 are the same time. A time without a positive timescale counts as zero.
inline std::strong_ordering CMTimeCompare(CMTime a, CMTime b) {
    const bool aValid = a.timescale > 0, bValid = b.timescale > 0;
    const __int128 left = static_cast<__int128>(aValid ? a.value : 0) * (bValid ? b.timescale : 1);
    const __int128 right = static_cast<__int128>(bValid ? b.value : 0) * (aValid ? a.timescale : 1);
    if (left == right) return std::strong_ordering::equal;
    return left < right ? std::strong_ordering::less : std::strong_ordering::greater;
}
