#pragma once
// Milliseconds since the machine started: the clock of every cache expiry and of the pick files.

#include <cstdint>

// CLOCK_MONOTONIC in whole milliseconds, truncated.
std::uint64_t GetTickCount();
