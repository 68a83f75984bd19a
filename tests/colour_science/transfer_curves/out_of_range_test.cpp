// Inputs outside a curve's working range follow its formula: they stay finite, except where a
// published formula has no real value (three encoders below their black), and the clamped
// curves hold their limits.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/colour_science/transfer_curves/curve_keys.h"

namespace range = colorscience::data_range;
using curve_tests::all_curve_keys;
using curve_tests::decode;
using curve_tests::encode;

namespace {

constexpr colorscience::gamma::type cineon = 20, protune = 22, nlog = 12;

// The lowest linear value each of these encoders takes before its logarithm or cube root fails.
double encoder_floor(colorscience::gamma::type key) {
    switch (key) {
        case cineon: return -0.0109;
        case protune: return -1.0 / 112;
        case nlog: return -0.0075;
        default: return -INFINITY;
    }
}

}  // namespace

TEST(OutOfRange, DecodersStayFiniteBelowZeroAndAboveOne) {
    for (const auto& k : all_curve_keys)
        for (auto r : curve_tests::all_ranges)
            for (float v : {-1.0f, -0.5f, -0.1f, -0.001f, 1.0f, 1.1f, 1.5f, 1.9f})
                EXPECT_TRUE(std::isfinite(decode(k.key, v, r))) << k.name << " code " << v << " range " << r;
}

TEST(OutOfRange, EncodersStayFiniteAboveTheirFloor) {
    for (const auto& k : all_curve_keys)
        for (auto r : curve_tests::all_ranges)
            for (float x : {-1.0f, -0.5f, -0.05f, -0.0109f, -0.0089f, -0.0075f, -0.001f, 1.0f, 1.5f, 16.0f, 1000.0f}) {
                if (x < encoder_floor(k.key)) continue;
                EXPECT_TRUE(std::isfinite(encode(k.key, x, r))) << k.name << " linear " << x << " range " << r;
            }
}

// Published logarithmic forms without a linear toe have no real value below their black; the
// result is not a number and passes through unchanged.
TEST(OutOfRange, EncodersWithoutAToeGiveNotANumberBelowTheirFloor) {
    for (auto key : {cineon, protune, nlog})
        for (auto r : curve_tests::all_ranges) {
            EXPECT_TRUE(std::isnan(encode(key, -0.011f, r))) << key;
            EXPECT_TRUE(std::isnan(encode(key, -1.0f, r))) << key;
        }
}

TEST(OutOfRange, FilmicLogV3EncodesNothingBelowZero) {
    for (float x : {0.0f, -1e-6f, -0.5f, -100.0f, NAN}) EXPECT_EQ(encode(29, x, range::full), 0.0f) << x;
}

TEST(OutOfRange, CanonLogIsClampedToItsDefinedRange) {
    // legal range: the curve's own domain, no step
    for (float v : {-0.0684932f, -0.1f, -0.5f, -10.0f}) EXPECT_NEAR(decode(21, v, range::legal), -0.040740, 5e-7) << v;
    EXPECT_EQ(decode(21, 1.5f, range::legal), decode(21, 1.08676f, range::legal));
    for (float x : {-0.041f, -0.5f, -100.0f}) EXPECT_NEAR(encode(21, x, range::legal), -0.068493, 5e-7) << x;
    EXPECT_EQ(encode(21, 100.0f, range::legal), encode(21, 8.00903f * 0.9f, range::legal));
    // full range: the clamp applies after the range step
    const float clamped_full =
        static_cast<float>(-0.0684932 * colorscience::gamma::legal_scale + colorscience::gamma::legal_offset);
    EXPECT_NEAR(decode(21, clamped_full - 0.01f, range::full), -0.040740, 5e-7);
}

TEST(OutOfRange, AppleLogBelowBlackIsBlack) {
    for (float v : {-1e-7f, -0.2f, -5.0f, NAN}) EXPECT_FLOAT_EQ(decode(35, v, range::full), -0.05641088f) << v;
    for (float x : {-0.06f, -1.0f, NAN}) EXPECT_EQ(encode(35, x, range::full), 0.0f) << x;
}

TEST(OutOfRange, HlgMirrorsNegativeValuesAndSt2084DecodesThemAsZero) {
    for (float a : {0.01f, 0.25f, 0.49f}) {
        EXPECT_EQ(decode(24, -a, range::full), -decode(24, a, range::full)) << a;
        EXPECT_EQ(encode(24, -a, range::full), -encode(24, a, range::full)) << a;
    }
    for (auto key : {31, 33})
        for (float v : {-1e-6f, -0.3f, -2.0f}) EXPECT_EQ(decode(key, v, range::full), 0.0f) << key << " " << v;
}
