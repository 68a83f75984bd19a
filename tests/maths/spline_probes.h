#pragma once
// Inputs that try a spline's batch evaluation hard, and the bit-for-bit comparison the batch
// results are held to (NaN payloads and the sign of zero count).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace spline_test {

inline bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Specials (signed zeros, infinities, NaNs of both signs and with a payload, denormals, the
// extremes), every control x and its neighbours one step either side, a dense even sweep and
// random values over [lo, hi] widened by a quarter each side, and random bit patterns (any
// float at all).
inline std::vector<float> probes(const std::vector<float>& knots, float lo, float hi, unsigned seed,
                                 int dense = 4000) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> v = {0.0f,
                            -0.0f,
                            inf,
                            -inf,
                            std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::bit_cast<float>(0x7fc12345u),
                            std::bit_cast<float>(0xffa00001u),
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min() / 2,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            1.0f,
                            -1.0f};
    for (float k : knots) {
        v.push_back(k);
        v.push_back(std::nextafter(k, -inf));
        v.push_back(std::nextafter(k, inf));
    }
    const float margin = (hi - lo) / 4;
    const float from = lo - margin, to = hi + margin;
    for (int i = 0; i <= dense; ++i) v.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(dense));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> within(from, to);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < dense; ++i) {
        v.push_back(within(rng));
        v.push_back(std::bit_cast<float>(bits(rng)));
    }
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

}  // namespace spline_test
