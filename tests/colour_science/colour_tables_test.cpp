#include "colour_science/colour_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using colorscience::gamut_primaries;
using colorscience::rgb_to_xyz_matrices;
using colorscience::xyz_to_rgb_matrices;
using math::matrix4;

namespace {

// Read during this file's static initialisation, possibly before the tables' own file has run
// its initialisers.
const matrix4<float>* const rec709_seen_before_main = rgb_to_xyz_matrices().find(12);
const double robertson_r30_seen_before_main = colorscience::robertson_table[30].t;

void expect_block_near(const matrix4<float>& m, const std::vector<double>& rows, double tolerance) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), rows[3 * r + c], tolerance) << "(" << r << "," << c << ")";
}

std::vector<int> keys_of(const colorscience::gamut_table<matrix4<float>>& table) {
    std::vector<int> keys;
    for (const auto& e : table) keys.push_back(e.key);
    return keys;
}

}  // namespace

TEST(ColourTables, PublishedNormalisedPrimaryMatrices) {
    expect_block_near(*rgb_to_xyz_matrices().find(12),
                      {0.4123864, 0.3575915, 0.1804505, 0.2126368, 0.7151830, 0.0721802, 0.0193306, 0.1191971,
                       0.9503727},
                      1e-6);
    const auto sums = math::row_sums(*rgb_to_xyz_matrices().find(12));
    EXPECT_NEAR(sums.x, 0.9504285, 1e-6);
    EXPECT_NEAR(sums.y, 1.0, 1e-6);
    EXPECT_NEAR(sums.z, 1.0889004, 1e-6);

    expect_block_near(*rgb_to_xyz_matrices().find(13),
                      {0.9525524, 0, 0.0000937, 0.3439665, 0.7281661, -0.0721325, 0, 0, 1.0088251}, 1e-6);

    expect_block_near(*xyz_to_rgb_matrices().find(12),
                      {3.2410042, -1.5373994, -0.4986161, -0.9692243, 1.8759300, 0.0415542, 0.0556394, -0.2040111,
                       1.0571488},
                      1e-5);
}

TEST(ColourTables, EveryMatrixIsANormalisedColourMatrixWithItsInverse) {
    ASSERT_EQ(rgb_to_xyz_matrices().size(), 29u);
    ASSERT_EQ(keys_of(rgb_to_xyz_matrices()), keys_of(xyz_to_rgb_matrices()));
    for (const auto& [key, m] : rgb_to_xyz_matrices()) {
        SCOPED_TRACE(key);
        EXPECT_NEAR((m(1, 0) + m(1, 1)) + m(1, 2), 1.0f, 1e-6);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m(i, 3), 0.0f);
            EXPECT_EQ(m(3, i), 0.0f);
        }
        EXPECT_EQ(m(3, 3), 1.0f);

        // RGB white maps to the colour space's white chromaticity.
        const auto white = math::xyz_to_xy(math::row_sums(m));
        const auto& p = *gamut_primaries.find(key);
        EXPECT_NEAR(white.x, p.white.x, 1e-6);
        EXPECT_NEAR(white.y, p.white.y, 1e-6);

        const auto product = *xyz_to_rgb_matrices().find(key) * m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-5);
    }
}

TEST(ColourTables, KeysWithTheSamePrimariesHaveTheSameMatrices) {
    const auto& m = rgb_to_xyz_matrices();
    EXPECT_EQ(*m.find(1), *m.find(2));
    EXPECT_EQ(*m.find(7), *m.find(11));
    EXPECT_EQ(*m.find(7), *m.find(15));
    EXPECT_EQ(*m.find(13), *m.find(16));
    EXPECT_NE(*m.find(12), *m.find(25));
}

TEST(ColourTables, KeysWithoutAnEntryFindNothingAndChangeNothing) {
    const std::vector<int> before = keys_of(rgb_to_xyz_matrices());
    for (int key : {0, 28, -1, 31, 37, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(gamut_primaries.find(key), nullptr);
        EXPECT_EQ(rgb_to_xyz_matrices().find(key), nullptr);
        EXPECT_EQ(xyz_to_rgb_matrices().find(key), nullptr);
        EXPECT_FALSE(rgb_to_xyz_matrices().contains(key));
    }
    EXPECT_EQ(keys_of(rgb_to_xyz_matrices()), before);
    EXPECT_EQ(rgb_to_xyz_matrices().size(), 29u);
    for (int key = 1; key <= 30; ++key) EXPECT_EQ(rgb_to_xyz_matrices().contains(key), key != 28) << key;
}

TEST(ColourTables, TablesAreCompleteForStaticInitialisersOfOtherFiles) {
    ASSERT_NE(rec709_seen_before_main, nullptr);
    EXPECT_EQ(rec709_seen_before_main, rgb_to_xyz_matrices().find(12));
    EXPECT_EQ(robertson_r30_seen_before_main, -116.45);
}

TEST(ColourTables, RobertsonTableHasThePublishedRows) {
    const auto& t = colorscience::robertson_table;
    ASSERT_EQ(t.size(), 31u);
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(t[i].mired, i <= 10 ? 10.0 * i : 100.0 + 25.0 * (i - 10)) << i;

    struct row {
        std::size_t index;
        double mired, u, v, t;
    };
    for (const row& r : {row{0, 0, 0.18006, 0.26352, -0.24341}, row{1, 10, 0.18066, 0.26589, -0.25479},
                         row{10, 100, 0.19032, 0.29326, -0.47888}, row{20, 350, 0.25591, 0.34951, -2.9641},
                         row{29, 575, 0.32931, 0.36038, -40.77}, row{30, 600, 0.33724, 0.36051, -116.45}}) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(t[r.index].mired, r.mired);
        EXPECT_EQ(t[r.index].u, r.u);
        EXPECT_EQ(t[r.index].v, r.v);
        EXPECT_EQ(t[r.index].t, r.t);
    }
}

TEST(ColourTables, SpectralLocusHasThePublishedPoints) {
    const auto& s = colorscience::spectral_locus;
    ASSERT_EQ(s.size(), 69u);
    struct point {
        int nm;
        float x, y;
    };
    for (const point& p : {point{360, 0.175560f, 0.005294f}, point{380, 0.174112f, 0.004964f},
                           point{500, 0.008168f, 0.538423f}, point{520, 0.074302f, 0.833803f},
                           point{600, 0.627037f, 0.372491f}, point{700, 0.734690f, 0.265310f}}) {
        const auto& q = s[(p.nm - 360) / 5];
        EXPECT_EQ(q.x, p.x) << p.nm;
        EXPECT_EQ(q.y, p.y) << p.nm;
    }
}
