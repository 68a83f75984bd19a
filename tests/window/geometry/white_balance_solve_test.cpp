#include "window/geometry/white_balance_solve.h"

#include "colour_science/colour_tables.h"
#include "colour_science/white_balance.h"
#include "maths/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace white_balance_picker;

namespace {

math::matrix4<float> balance(int key, float temperature, float tint) {
    colorscience::white_balance_model model(key);
    model.set_kelvin(temperature);
    model.set_tint(tint);
    return model.white_balance_matrix();
}

math::vector2<float> chromaticity(math::vector3<float> xyz) { return math::xyz_to_xy(xyz); }

}  // namespace

TEST(WhiteBalanceSolve, PickerGamut) {
    EXPECT_EQ(picker_gamut(7, false, 2), 7);
    EXPECT_EQ(picker_gamut(7, true, 0), 12);
    EXPECT_EQ(picker_gamut(7, true, 1), 15);
    EXPECT_EQ(picker_gamut(7, true, 2), 15);
    EXPECT_EQ(picker_gamut(7, true, 3), 15);
    EXPECT_EQ(picker_gamut(7, true, 9), 12);  // an index outside 0..3 counts as Rec.709
}

TEST(WhiteBalanceSolve, NeutralColourNeedsNoChange) {
    for (int key : {12, 15, 7}) {
        const auto s = solve_temperature_tint(key, 0.0f, 0.0f, {0.4f, 0.4f, 0.4f});
        ASSERT_TRUE(s) << key;
        EXPECT_NEAR(s->temperature, 0.0f, 0.05f) << key;
        EXPECT_NEAR(s->tint, 0.0f, 0.01f) << key;
    }
}

// A picked colour solves to the offsets whose white-balance matrix maps it onto the colour
// space's white: the round trip through the model.
TEST(WhiteBalanceSolve, SolvedOffsetsNeutraliseThePickedColour) {
    struct row {
        int key;
        float temperature, tint;  // in force while picking
        math::vector3<float> rgb;
    };
    const row rows[] = {
        {12, 0, 0, {0.55f, 0.45f, 0.35f}},    // warm
        {12, 0, 0, {0.35f, 0.42f, 0.55f}},    // cool
        {12, 0, 0, {0.45f, 0.50f, 0.45f}},    // greenish
        {15, 0, 0, {0.50f, 0.44f, 0.52f}},    // magenta in Rec.2020
        {12, 800, -20, {0.5f, 0.45f, 0.4f}},  // with a balance already in force
        {15, -1200, 35, {0.4f, 0.45f, 0.5f}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "key " << r.key << " rgb " << r.rgb.x << " " << r.rgb.y << " " << r.rgb.z);
        const auto s = solve_temperature_tint(r.key, r.temperature, r.tint, r.rgb);
        ASSERT_TRUE(s);
        EXPECT_GT(s->temperature, kTemperatureMin);
        EXPECT_LT(s->temperature, kTemperatureMax);
        EXPECT_GT(s->tint, kTintMin);
        EXPECT_LT(s->tint, kTintMax);

        const math::matrix4<float>& to_xyz = *colorscience::rgb_to_xyz_matrices().find(r.key);
        // The colour as the scene had it before the balance in force, then balanced anew.
        const math::vector3<float> scene =
            math::matrix4<float>::inverse(balance(r.key, r.temperature, r.tint)) * (to_xyz * r.rgb);
        const math::vector3<float> balanced = balance(r.key, s->temperature, s->tint) * scene;
        const auto got = chromaticity(balanced);
        const auto white = chromaticity(math::row_sums(to_xyz));
        EXPECT_NEAR(got.x, white.x, 2e-4);
        EXPECT_NEAR(got.y, white.y, 2e-4);
    }
}

TEST(WhiteBalanceSolve, WarmColourNeedsAWarmerWhite) {
    // A warm cast is removed by a white moved to a lower temperature: a negative offset.
    const auto warm = solve_temperature_tint(12, 0, 0, {0.6f, 0.45f, 0.3f});
    ASSERT_TRUE(warm);
    EXPECT_LT(warm->temperature, -500.0f);
    const auto cool = solve_temperature_tint(12, 0, 0, {0.35f, 0.42f, 0.6f});
    ASSERT_TRUE(cool);
    EXPECT_GT(cool->temperature, 500.0f);
}

TEST(WhiteBalanceSolve, ResultsAreKeptWithinTheParameterRanges) {
    // Deep red and deep green picks lie far from any white.
    const auto red = solve_temperature_tint(12, 0, 0, {0.9f, 0.1f, 0.02f});
    ASSERT_TRUE(red);
    EXPECT_GE(red->temperature, kTemperatureMin);
    EXPECT_LE(red->temperature, kTemperatureMax);
    EXPECT_GE(red->tint, kTintMin);
    EXPECT_LE(red->tint, kTintMax);
    const auto green = solve_temperature_tint(12, 0, 0, {0.05f, 0.9f, 0.05f});
    ASSERT_TRUE(green);
    EXPECT_EQ(green->tint, kTintMax);  // far beyond the range: clamped
    const auto blue = solve_temperature_tint(12, 0, 0, {0.05f, 0.1f, 0.95f});
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->temperature, kTemperatureMax);
}

TEST(WhiteBalanceSolve, NothingForAMissingColourSpaceOrNoChromaticity) {
    EXPECT_FALSE(solve_temperature_tint(0, 0, 0, {0.5f, 0.4f, 0.3f}));
    EXPECT_FALSE(solve_temperature_tint(28, 0, 0, {0.5f, 0.4f, 0.3f}));
    EXPECT_FALSE(solve_temperature_tint(99, 0, 0, {0.5f, 0.4f, 0.3f}));
    EXPECT_FALSE(solve_temperature_tint(12, 0, 0, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(solve_temperature_tint(12, 0, 0, {NAN, 0.5f, 0.5f}));
    EXPECT_FALSE(solve_temperature_tint(12, 0, 0, {INFINITY, 0.5f, 0.5f}));
    // The tables were only looked up: the key is still missing afterwards.
    EXPECT_FALSE(colorscience::rgb_to_xyz_matrices().contains(28));
}
