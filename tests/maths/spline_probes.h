#pragma once
// Inputs that try a spline's batch evaluation hard, and the bit-for-bit comparison the batch
// results are held to (NaN payloads and the sign of zero count).

#include <gtest/gtest.h>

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
inline std::vector<float> probes(const std::vector<float>& knots, float lo, float hi, unsigned seed, int dense = 4000) {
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
    for (int i = 0; i <= dense; ++i)
        v.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(dense));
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

// The batch methods of the evaluator `e` against the reference results `want` of the inputs `in`,
// bit for bit: evaluate_y out of place and in place, and evaluate_rgb on the inputs as the
// colours of pixels (runs whose length is not a multiple of four included), whose alpha must stay
// as it was.
template <class Evaluator>
testing::AssertionResult batch_matches(const Evaluator& e, const std::vector<float>& in,
                                       const std::vector<float>& want) {
    const auto differs = [&](const char* path, std::size_t i, float got) {
        return testing::AssertionFailure()
               << path << " at x = " << in[i] << " (bits " << std::bit_cast<std::uint32_t>(in[i]) << "): " << want[i]
               << " expected, " << got << " given";
    };
    std::vector<float> out(in.size(), -1.0f);
    e.evaluate_y(in.data(), out.data(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        if (!same_bits(out[i], want[i])) return differs("evaluate_y", i, out[i]);

    std::vector<float> inplace = in;
    e.evaluate_y(inplace.data(), inplace.data(), inplace.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        if (!same_bits(inplace[i], want[i])) return differs("evaluate_y in place", i, inplace[i]);

    for (std::size_t pixels : {in.size() / 3, in.size() / 3 - 1, std::size_t(5), std::size_t(3)}) {
        std::vector<float> rgba(4 * pixels);
        for (std::size_t p = 0; p < pixels; ++p) {
            for (int c = 0; c < 3; ++c) rgba[4 * p + c] = in[3 * p + c];
            rgba[4 * p + 3] =
                std::bit_cast<float>(0x7fc00000u + static_cast<std::uint32_t>(p));  // a NaN marking the pixel
        }
        e.evaluate_rgb(rgba.data(), pixels);
        for (std::size_t p = 0; p < pixels; ++p) {
            for (int c = 0; c < 3; ++c)
                if (!same_bits(rgba[4 * p + c], want[3 * p + c]))
                    return differs("evaluate_rgb", 3 * p + c, rgba[4 * p + c]);
            if (std::bit_cast<std::uint32_t>(rgba[4 * p + 3]) != 0x7fc00000u + p)
                return testing::AssertionFailure() << "evaluate_rgb changed the alpha of pixel " << p;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace spline_test
