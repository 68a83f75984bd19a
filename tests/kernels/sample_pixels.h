#pragma once
// Pixels that every kernel test pushes through: greys, saturated colours, and values below 0
// and above 1, which are real scene light in log and linear footage.

#include "tests/kernels/kernel_harness.h"

namespace kernel_test {

inline Pixels samplePixels() {
    return {{0.0f, 0.0f, 0.0f, 1.0f},     {0.18f, 0.18f, 0.18f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.5f},
            {0.9f, 0.2f, 0.1f, 1.0f},     {0.1f, 0.7f, 0.3f, 1.0f},    {0.2f, 0.3f, 0.95f, 1.0f},
            {-0.05f, 0.4f, 1.7f, 1.0f},   {3.5f, 2.0f, -0.25f, 0.0f},  {0.5f, 0.25f, 0.125f, 0.75f},
            {0.0001f, 12.0f, 0.33f, 1.0f}};
}

// Equal bit for bit, NaN aside.
inline bool sameBits(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            if (std::memcmp(&a[i][c], &b[i][c], 4) != 0 && !(a[i][c] == 0.0f && b[i][c] == 0.0f)) return false;
    return true;
}

}  // namespace kernel_test
