/*
 * Drives white_balance_model through its public calls: pick a colour space by key, set the kelvin
 * and tint offsets, then read the white, the target chromaticity and the matrix. The tests tie
 * these together: zero offsets must give the identity, the matrix must carry the target onto the
 * white, and a target pushed across the spectral locus must settle inside it. Offsets are set
 * before the target or the matrix is read. Some expectations are fixed numbers, others are worked
 * out from the model's own white and the locus table.
 */
#include "colour_science/white_balance.h"

#include "colour_science/colour_tables.h"
#include "colour_science/locus_clamp.h"
#include "colour_science/robertson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using colorscience::white_balance_model;

namespace {

// Both numbers are offsets from the colour space's own white, not absolute settings, so 0 and 0
// mean no change. Each call builds a new model, so no offset carries over between cases.
math::matrix4<float> matrix_for(int key, float kelvin, float tint) {
    white_balance_model model(key);
    model.set_kelvin(kelvin);
    model.set_tint(tint);
    return model.white_balance_matrix();
}

void expect_identity(const math::matrix4<float>& m, double tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), r == c ? 1.0 : 0.0, tolerance) << "(" << r << "," << c << ")";
}

// Which side of the line a -> b the point p lies on (positive: left).
float side(math::vector2<float> a, math::vector2<float> b, math::vector2<float> p) {
    // This is the cross product of b - a and p - a. For a = (0,0), b = (1,0), p = (0,1) it gives 1
    // * 1 - 0 * 0 = 1, so p is on the left. Its size is the distance of p from the line times the
    // length of a -> b.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

const auto& locus = colorscience::spectral_locus;

}  // namespace

TEST(WhiteBalanceModel, NoOffsetsGiveTheIdentityForEveryColourSpace) {
    for (const auto& entry : colorscience::rgb_to_xyz_matrices()) {
        SCOPED_TRACE(entry.key);
        expect_identity(matrix_for(entry.key, 0.0f, 0.0f), 1e-5);
    }
}

TEST(WhiteBalanceModel, PublishedMatrices) {
    struct example {
        int key;
        float kelvin, tint;
        std::vector<double> rows;
    };
    const example examples[] = {
        {12, 1000, 0, {1.020751, 0.009208, -0.022782, 0.011588, 0.998375, -0.007651, -0.004333, 0.007151, 0.886006}},
        {12, 0, 100, {1.105648, 0.055627, 0.052989, 0.091761, 0.920282, 0.011479, 0.018874, -0.036919, 1.442369}},
        {15,
         2000,
         -30,
         {1.002559, -0.005390, -0.040220, -0.012896, 1.029759, -0.011732, -0.010121, 0.018325, 0.758127}},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(testing::Message() << "key " << e.key << " kelvin " << e.kelvin << " tint " << e.tint);
        const auto m = matrix_for(e.key, e.kelvin, e.tint);
        // The expected numbers are stored row by row, nine to a case: m(1, 2) is compared with
        // rows[5], which is -0.007651 in the first case.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), e.rows[3 * r + c], 1e-5) << "(" << r << "," << c << ")";
        // The fourth row and column must be exactly those of the identity, so the matrix adds no
        // offset to a colour.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m(i, 3), 0.0f);
            EXPECT_EQ(m(3, i), 0.0f);
        }
        EXPECT_EQ(m(3, 3), 1.0f);
    }
}

TEST(WhiteBalanceModel, MatrixMapsTheTargetOntoTheWhite) {
    struct setting {
        int key;
        float kelvin, tint;
    };
    for (const setting& s : {setting{12, 1000, 0}, setting{12, -2000, 40}, setting{13, 3000, -50}, setting{6, -500, 10},
                             setting{12, -4000, 100}}) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " kelvin " << s.kelvin << " tint " << s.tint);
        white_balance_model model(s.key);
        model.set_kelvin(s.kelvin);
        model.set_tint(s.tint);
        // All three XYZ components are compared, so the mapped target must match the white in
        // luminance as well as in chromaticity.
        const auto mapped = model.white_balance_matrix() * math::xy_to_xyz(model.target_chromaticity());
        const auto white = model.white_point();
        EXPECT_NEAR(mapped.x, white.x, 1e-5);
        EXPECT_NEAR(mapped.y, white.y, 1e-5);
        EXPECT_NEAR(mapped.z, white.z, 1e-5);
    }
}

TEST(WhiteBalanceModel, WhiteIsTheRowSumsOfTheColourSpaceMatrix) {
    const auto white = white_balance_model(12).white_point();
    EXPECT_NEAR(white.x, 0.9504285, 1e-6);
    EXPECT_NEAR(white.y, 1.0, 1e-6);
    EXPECT_NEAR(white.z, 1.0889004, 1e-6);
    // Multiplying the matrix by RGB (1, 1, 1) adds up each row, so the row sums are the XYZ of the
    // colour space's white.
    EXPECT_EQ(white, math::row_sums(*colorscience::rgb_to_xyz_matrices().find(12)));
}

TEST(WhiteBalanceModel, TargetPushedAcrossTheLocusSettlesInsideTheCrossedSegment) {
    white_balance_model model(12);
    model.set_kelvin(-4000);
    model.set_tint(100);
    const auto white = math::xyz_to_xy(model.white_point());
    const auto target = model.target_chromaticity();

    // The target lies 0.05 inside the crossing point, on the line from the crossing to the white.
    const auto away = target - white;
    const auto crossing = target + away * (0.05f / away.length());
    EXPECT_NEAR((white - crossing).length(), (white - target).length() + 0.05f, 1e-6);

    // The crossing lies on the segment between 575 nm and 580 nm, strictly inside it.
    const auto s575 = locus[(575 - 360) / 5];
    const auto s580 = locus[(580 - 360) / 5];
    // Dividing by the segment's length turns the cross product into a distance in xy units, which
    // gives the tolerance the same meaning for a segment of any length.
    EXPECT_NEAR(side(s575, s580, crossing) / (s580 - s575).length(), 0.0f, 1e-6);
    EXPECT_TRUE(colorscience::within_bounds(s575, crossing, s580));
    EXPECT_NE(crossing, s575);
    EXPECT_NE(crossing, s580);

    // Pushed a little further, the segment from the white crosses that locus segment first.
    const auto pushed = crossing + away * (0.01f / away.length());
    const auto found = colorscience::clamp_to_spectral_locus(white, pushed);
    ASSERT_TRUE(found.has_value());
    EXPECT_NEAR(found->x, crossing.x, 1e-5);
    EXPECT_NEAR(found->y, crossing.y, 1e-5);
}

TEST(WhiteBalanceModel, TargetBeyondTheLineOfPurplesIsNotMoved) {
    white_balance_model model(12);
    model.set_tint(-3000);
    const auto target = model.target_chromaticity();
    // Below the line from 360 nm to 700 nm, where a clamped target could never be.
    EXPECT_LT(side(locus.front(), locus.back(), target), 0.0f);
    // No value means that no crossing was found: the straight line joining the two ends of the
    // locus does not count as one of its segments.
    EXPECT_FALSE(colorscience::clamp_to_spectral_locus(math::xyz_to_xy(model.white_point()), target).has_value());
}

TEST(WhiteBalanceModel, KeysWithoutAColourSpaceGiveTheIdentityAndLeaveTheTableAlone) {
    for (int key : {0, 28, -1, 31}) {
        SCOPED_TRACE(key);
        white_balance_model model(key);
        // Non-zero offsets make sure that the identity below comes from the absent colour space
        // and not from offsets of zero.
        model.set_kelvin(1000);
        model.set_tint(50);
        EXPECT_FALSE(model.has_colour_space());
        EXPECT_EQ(model.white_point(), (math::vector3<float>{0, 0, 0}));
        EXPECT_EQ(model.white_balance_matrix(), math::matrix4<float>::identity());
        // Asked after the model was used: a lookup that inserted absent keys, as operator[] of
        // std::map does, would be found here and would also raise the size checked below.
        EXPECT_EQ(colorscience::rgb_to_xyz_matrices().find(key), nullptr);
    }
    EXPECT_EQ(colorscience::rgb_to_xyz_matrices().size(), 29u);
    EXPECT_TRUE(white_balance_model(12).has_colour_space());
}

TEST(WhiteBalanceModel, ZeroKelvinPropagatesNonFiniteValuesWithoutFailing) {
    white_balance_model model(12);
    // The offset is relative, so reaching 0 K takes the white's own temperature, found by going
    // from XYZ to xy to CIE 1960 uv and then to the isotemperature lines.
    const auto own = colorscience::uv_to_isotemperature(colorscience::cie1960_uv(math::xyz_to_xy(model.white_point())));
    model.set_kelvin(-static_cast<float>(own.temperature));  // the new temperature is exactly 0 K
    const auto m = model.white_balance_matrix();
    bool any_non_finite = false;
    // One NaN or infinity anywhere in the matrix is enough; which entries become non-finite is
    // left open.
    for (float v : m.m) any_non_finite = any_non_finite || !std::isfinite(v);
    EXPECT_TRUE(any_non_finite);
}
