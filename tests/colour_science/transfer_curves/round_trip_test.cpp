// Every decoder inverts its encoder, after the code value has been narrowed to float.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/colour_science/transfer_curves/curve_keys.h"

using curve_tests::all_curve_keys;
using curve_tests::decode;
using curve_tests::encode;

namespace {

constexpr colorscience::gamma::type filmic_logv3 = 29;

// Linear values from 0.001 to 2, evenly spaced in stops.
template <typename F>
void for_each_linear(F f) {
    constexpr int steps = 220;
    for (int i = 0; i <= steps; ++i) f(static_cast<float>(0.001 * std::pow(2000.0, double(i) / steps)));
}

}  // namespace

TEST(RoundTrip, DecodeInvertsEncodeForEveryKeyAndRange) {
    for (const auto& k : all_curve_keys) {
        if (k.key == filmic_logv3) continue;
        for (auto r : curve_tests::all_ranges)
            for_each_linear([&](float x) {
                const float back = decode(k.key, encode(k.key, x, r), r);
                EXPECT_NEAR(back, x, 1e-5 * x) << k.name << " (key " << k.key << ") range " << r;
            });
    }
}

// Filmic LogV3's two directions are separate formulas. Compare the encoder with the exact
// inverse of the decoder, found by bisection (the decoder rises over codes 0 to 1).
TEST(RoundTrip, FilmicLogV3DirectionsAgreeApproximately) {
    const auto inverse_of_decoder = [](float x) {
        double lo = 0, hi = 1;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (decode(filmic_logv3, static_cast<float>(mid), 0) < x ? lo : hi) = mid;
        }
        return lo;
    };
    for (int i = 0; i <= 100; ++i) {
        const float x = 0.05f + 0.0095f * i;
        const double bound = x >= 0.1f ? 0.0015 : 0.011;
        EXPECT_NEAR(encode(filmic_logv3, x, 0), inverse_of_decoder(x), bound) << "linear " << x;
    }
}

TEST(RoundTrip, DLogMEncoderIsTheExactInverseAcrossItsBreakpoint) {
    constexpr colorscience::gamma::type dlogm = 37;
    for (float v = 0.05f; v < 0.95f; v += 0.0025f) {
        const float x = decode(dlogm, v, 0);
        EXPECT_NEAR(encode(dlogm, x, 0), v, 2e-7) << "code " << v;
    }
    EXPECT_FLOAT_EQ(decode(dlogm, 0.043117f, 0) + 1.0f, 1.0f);  // code 0.043117 stays black
}
