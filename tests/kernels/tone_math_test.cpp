// The power function of the tone kernels (levels, lift-gamma-gain) against the correctly
// rounded double-precision power, and the colour-only helper that runs formulas over pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "kernels/tone_math.h"

namespace {

// Within 2 units in the last place per unit of |p log2 |v|| (the exponent's own rounding is
// what grows with it), over the values and powers the tone kernels use, tiny and subnormal
// values included.
TEST(ToneMath, SignedPowFollowsTheExactPower) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f), power(0.05f, 8.0f);
    std::vector<float> values;
    for (int i = 0; i < 20000; ++i) values.push_back(value(random));
    for (float v : {1e-3f, 1e-10f, 1.17549435e-38f, 1e-39f, 1e-44f, 1.4e-45f, 0.5f, 1.0f, 2.0f, 65504.0f})
        values.insert(values.end(), {v, -v, std::nextafter(v, 0.0f), std::nextafter(v, 1e30f)});
    for (float p : {0.075f, 0.5f, 1.0f / 2.2f, 1.0f, 2.0f, 3.0f}) {
        for (float v : values) {
            const double exact = std::copysign(std::pow(std::fabs(double(v)), double(p)), double(v));
            if (std::fabs(exact) < 1e-37 || std::fabs(exact) > 1e37) continue;  // results outside normal floats
            const double y = std::fabs(double(p) * std::log2(std::fabs(double(v))));
            EXPECT_NEAR(hvk::signed_pow(v, p), exact, std::fabs(exact) * std::ldexp(2.0, -23) * (1.0 + y))
                << v << " ^ " << p;
        }
        for (int i = 0; i < 2000; ++i) {
            const float v = value(random), q = power(random);
            const double exact = std::copysign(std::pow(std::fabs(double(v)), double(q)), double(v));
            const double y = std::fabs(double(q) * std::log2(std::fabs(double(v))));
            if (std::fabs(exact) >= 1e-37 && std::fabs(exact) <= 1e37) {
                EXPECT_NEAR(hvk::signed_pow(v, q), exact, std::fabs(exact) * std::ldexp(2.0, -23) * (1.0 + y))
                    << v << " ^ " << q;
            }
        }
    }
}

TEST(ToneMath, SignedPowSpecialValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float v, p, want;
    } cases[] = {
        {0.0f, 0.5f, 0.0f},
        {0.0f, 3.0f, 0.0f},
        {inf, 0.5f, inf},
        {-inf, 0.5f, -inf},
        {1.0f, 7.0f, 1.0f},
        {-1.0f, 0.3f, -1.0f},
        {4.0f, 0.5f, 2.0f},
        {-8.0f, 1.0f / 3.0f, -2.0f},
        // Powers beyond the float range end at its largest and smallest normal powers of two.
        {1e30f, 2.0f, 0x1p127f},
        {-1e30f, 2.0f, -0x1p127f},
        {1e-30f, 2.0f, 0x1p-126f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(hvk::signed_pow(c.v, c.p), c.want) << c.v << " ^ " << c.p;
    EXPECT_TRUE(std::signbit(hvk::signed_pow(-0.0f, 0.5f))) << "-0 keeps its sign";
    const float fromNaN = hvk::signed_pow(std::numeric_limits<float>::quiet_NaN(), 0.5f);
    EXPECT_EQ(fromNaN, 0.0f) << "a NaN component comes out as 0, not as a NaN spreading through the grade";
}

#ifdef __AVX2__
// The eight-wide power gives the single-value power's bits for any float and any power the
// kernels make, specials included.
TEST(ToneMath, EightWidePowerMatchesSingleValuePower) {
    std::mt19937 random(5);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_real_distribution<float> near(-3.0f, 3.0f), power(0.01f, 50.0f);
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values{0.0f,
                              -0.0f,
                              inf,
                              -inf,
                              std::numeric_limits<float>::quiet_NaN(),
                              1e-45f,
                              -1e-40f,
                              1.17549435e-38f,
                              1.0f,
                              -1.0f,
                              0.7071067f,
                              1.4142135f,
                              3.4e38f};
    for (int i = 0; i < 4000; ++i) {
        const uint32_t b = bits(random);
        float f;
        std::memcpy(&f, &b, 4);
        values.push_back(f);
        values.push_back(near(random));
    }
    while (values.size() % 8) values.push_back(0.5f);
    for (float p : {power(random), power(random), 1.0f / 2.2f, 0.5f, 2.0f, 6931.0f, 0.075f}) {
        for (size_t i = 0; i < values.size(); i += 8) {
            alignas(32) float out[8];
            _mm256_store_ps(out, hvk::signed_pow(hvk::f8(_mm256_loadu_ps(&values[i])), hvk::f8(p)).v);
            for (int j = 0; j < 8; ++j) {
                const float want = hvk::signed_pow(values[i + j], p);
                ASSERT_EQ(std::memcmp(&out[j], &want, 4), 0)
                    << values[i + j] << " ^ " << p << ": " << out[j] << " vs " << want;
            }
        }
    }
}
#endif

// Red, green and blue go through the formula; alpha keeps its bits (a NaN payload too), for
// every run length including one that is not a whole number of vectors.
TEST(ToneMath, ForEachColourLeavesAlphaAlone) {
    for (uint32_t n : {1u, 7u, 8u, 13u, hvk::kRun}) {
        std::vector<float> pixels(4 * n);
        for (uint32_t i = 0; i < 4 * n; ++i) pixels[i] = float(i) * 0.25f - 3.0f;
        const uint32_t oddAlpha = 0x7fc01234u;
        std::memcpy(&pixels[3], &oddAlpha, 4);
        std::vector<float> out = pixels;
        hvk::for_each_colour(out.data(), n, [](auto& r, auto& g, auto& b) {
            r = 2.0f * r + 1.0f;
            g = 2.0f * g - 1.0f;
            b = 0.5f * b;
        });
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[4 * i], 2.0f * pixels[4 * i] + 1.0f) << n << " " << i;
            EXPECT_EQ(out[4 * i + 1], 2.0f * pixels[4 * i + 1] - 1.0f) << n << " " << i;
            EXPECT_EQ(out[4 * i + 2], 0.5f * pixels[4 * i + 2]) << n << " " << i;
            EXPECT_EQ(std::memcmp(&out[4 * i + 3], &pixels[4 * i + 3], 4), 0) << n << " " << i;
        }
    }
}

}  // namespace
