#pragma once
// The effect's version, 1.2.2: the three numbers its version parameters carry, which the control
// window shows as "ver. 1.22" and the start-up logs as 1.22.

#include <cstdint>

struct HuevistaVersion {
    std::int32_t major, minor, build;
};

inline constexpr HuevistaVersion kHuevistaVersion{1, 2, 2};
