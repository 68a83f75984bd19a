/*
 * Checks the colour tables against published numbers and against each other. The gamut matrices
 * are fetched by integer key through `find`, compared with literal values, then tied to the
 * primaries and to their inverses by properties such as unit luminance for white. Two values
 * captured during static initialisation are compared again inside a test, so the tables must be
 * usable before `main`. The Bradford adaptations are instead recomputed in double precision from
 * their definition and compared with the stored single-precision matrices.
 */
#include "colour_science/colour_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <type_traits>
#include <vector>

using colorscience::gamut_primaries;
using colorscience::rgb_to_xyz_matrices;
using colorscience::xyz_to_rgb_matrices;
using math::matrix4;

namespace {

// Read during this file's static initialisation, possibly before the tables' own file has run
// its initialisers.
const matrix4<float>* const rec709_seen_before_main = rgb_to_xyz_matrices().find(12);
// Zero-initialisation comes before any run-time initialiser, so a table filled too late could give
// 0 here instead of -116.45.
const double robertson_r30_seen_before_main = colorscience::robertson_table[30].t;

// Compares only the upper-left 3x3 block. `rows` is row by row and must hold nine values, since
// element (r, c) is read from index 3 * r + c without a bounds check: (1, 2) reads rows[5].
void expect_block_near(const matrix4<float>& m, const std::vector<double>& rows, double tolerance) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), rows[3 * r + c], tolerance) << "(" << r << "," << c << ")";
}

// Keeps the table's iteration order, so two equal results mean the same keys in the same order,
// not merely the same set.
std::vector<int> keys_of(const colorscience::gamut_table<matrix4<float>>& table) {
    std::vector<int> keys;
    for (const auto& e : table) keys.push_back(e.key);
    return keys;
}

}  // namespace

TEST(ColourTables, PublishedNormalisedPrimaryMatrices) {
    expect_block_near(
        *rgb_to_xyz_matrices().find(12),
        {0.4123864, 0.3575915, 0.1804505, 0.2126368, 0.7151830, 0.0721802, 0.0193306, 0.1191971, 0.9503727}, 1e-6);
    // Each row sum is one coordinate of the XYZ that RGB (1, 1, 1) maps to. For key 12 the first
    // row gives 0.4123864 + 0.3575915 + 0.1804505, about 0.950428, and the middle row gives the
    // luminance 1.
    const auto sums = math::row_sums(*rgb_to_xyz_matrices().find(12));
    EXPECT_NEAR(sums.x, 0.9504285, 1e-6);
    EXPECT_NEAR(sums.y, 1.0, 1e-6);
    EXPECT_NEAR(sums.z, 1.0889004, 1e-6);

    expect_block_near(*rgb_to_xyz_matrices().find(13),
                      {0.9525524, 0, 0.0000937, 0.3439665, 0.7281661, -0.0721325, 0, 0, 1.0088251}, 1e-6);

    expect_block_near(
        *xyz_to_rgb_matrices().find(12),
        {3.2410042, -1.5373994, -0.4986161, -0.9692243, 1.8759300, 0.0415542, 0.0556394, -0.2040111, 1.0571488}, 1e-5);
}

TEST(ColourTables, EveryMatrixIsANormalisedColourMatrixWithItsInverse) {
    ASSERT_EQ(rgb_to_xyz_matrices().size(), 29u);
    // Must hold before the loop below, which takes a key from one table and dereferences the
    // lookup in the other without a null check.
    ASSERT_EQ(keys_of(rgb_to_xyz_matrices()), keys_of(xyz_to_rgb_matrices()));
    for (const auto& [key, m] : rgb_to_xyz_matrices()) {
        SCOPED_TRACE(key);
        // The middle row yields Y, so its sum is the luminance of RGB white, which normalisation
        // fixes at 1.
        EXPECT_NEAR((m(1, 0) + m(1, 1)) + m(1, 2), 1.0f, 1e-6);
        for (int i = 0; i < 3; ++i) {
            // With a zero last column and row and a 1 in the corner, the 4x4 matrix acts as a
            // plain 3x3 one: it adds no translation and leaves the fourth coordinate alone.
            EXPECT_EQ(m(i, 3), 0.0f);
            EXPECT_EQ(m(3, i), 0.0f);
        }
        EXPECT_EQ(m(3, 3), 1.0f);

        // RGB white maps to the colour space's white chromaticity.
        const auto white = math::xyz_to_xy(math::row_sums(m));
        const auto& p = *gamut_primaries.find(key);
        EXPECT_NEAR(white.x, p.white.x, 1e-6);
        EXPECT_NEAR(white.y, p.white.y, 1e-6);

        // The product is checked over all 16 elements, so the homogeneous row and column of the
        // inverse are covered too, although only the forward matrix is inspected directly above.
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
    // Guards against a lookup that hands out one matrix for every key, which the equalities above
    // would accept.
    EXPECT_NE(*m.find(12), *m.find(25));
}

TEST(ColourTables, KeysWithoutAnEntryFindNothingAndChangeNothing) {
    const std::vector<int> before = keys_of(rgb_to_xyz_matrices());
    // Covers the gap inside the key range (28), both neighbours of the range (0 and 31) and the
    // extremes of `int`. A lookup that used the key as an unchecked index would leave the table
    // here.
    for (int key : {0, 28, -1, 31, 37, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(gamut_primaries.find(key), nullptr);
        EXPECT_EQ(rgb_to_xyz_matrices().find(key), nullptr);
        EXPECT_EQ(xyz_to_rgb_matrices().find(key), nullptr);
        EXPECT_FALSE(rgb_to_xyz_matrices().contains(key));
    }
    // A lookup that inserted a default entry for a missing key, as `operator[]` of `std::map`
    // does, would show up as a changed key list.
    EXPECT_EQ(keys_of(rgb_to_xyz_matrices()), before);
    EXPECT_EQ(rgb_to_xyz_matrices().size(), 29u);
    for (int key = 1; key <= 30; ++key) EXPECT_EQ(rgb_to_xyz_matrices().contains(key), key != 28) << key;
}

TEST(ColourTables, TablesAreCompleteForStaticInitialisersOfOtherFiles) {
    ASSERT_NE(rec709_seen_before_main, nullptr);
    // Compares addresses, not contents: a pointer taken during static initialisation must still
    // point at the entry in use, so the table may not be rebuilt or moved later.
    EXPECT_EQ(rec709_seen_before_main, rgb_to_xyz_matrices().find(12));
    EXPECT_EQ(robertson_r30_seen_before_main, -116.45);
}

TEST(ColourTables, RobertsonTableHasThePublishedRows) {
    const auto& t = colorscience::robertson_table;
    ASSERT_EQ(t.size(), 31u);
    // Rows are 10 mired apart up to row 10 and 25 apart after it: row 20 is 100 + 25 * 10 = 350
    // and row 30 is 600. The unsigned i - 10 is evaluated only for i above 10, so it cannot wrap.
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].mired, i <= 10 ? 10.0 * i : 100.0 + 25.0 * (i - 10)) << i;

    struct row {
        std::size_t index;
        double mired, u, v, t;
    };
    for (const row& r : {row{0, 0, 0.18006, 0.26352, -0.24341}, row{1, 10, 0.18066, 0.26589, -0.25479},
                         row{10, 100, 0.19032, 0.29326, -0.47888}, row{20, 350, 0.25591, 0.34951, -2.9641},
                         row{29, 575, 0.32931, 0.36038, -40.77}, row{30, 600, 0.33724, 0.36051, -116.45}}) {
        SCOPED_TRACE(r.index);
        // Exact comparison with double literals means the rows must be stored in double precision;
        // 0.18006 rounded to float would already differ.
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
    for (const point& p :
         {point{360, 0.175560f, 0.005294f}, point{380, 0.174112f, 0.004964f}, point{500, 0.008168f, 0.538423f},
          point{520, 0.074302f, 0.833803f}, point{600, 0.627037f, 0.372491f}, point{700, 0.734690f, 0.265310f}}) {
        // Points are 5 nm apart from 360 nm, so 500 nm is index 28 and 700 nm is index 68, the
        // last of the 69.
        const auto& q = s[(p.nm - 360) / 5];
        EXPECT_EQ(q.x, p.x) << p.nm;
        EXPECT_EQ(q.y, p.y) << p.nm;
    }
}

TEST(ColourTables, PiInSinglePrecision) {
    // Pins the type as well as the value, because a double constant would silently promote float
    // expressions that use it.
    static_assert(std::is_same_v<decltype(colorscience::pi), const float>);
    EXPECT_EQ(colorscience::pi, 3.14159274f);
    EXPECT_EQ(colorscience::pi, static_cast<float>(3.14159265358979323846));
}

// Each adaptation against its definition, worked out here in double precision from the published
// Bradford matrix: it takes its white to the ACES white, and its inverse takes it back; and the
// one from D65 against the published D65-to-ACES-white Bradford matrix.
TEST(ColourTables, BradfordAdaptationsToTheAcesWhite) {
    using Vec = std::array<double, 3>;
    using Mat = std::array<Vec, 3>;
    const Mat bradford = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const auto apply = [](const Mat& m, const Vec& v) {
        Vec out{};
        for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
        return out;
    };
    const auto times = [](const Mat& a, const Mat& b) {
        Mat out{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
        return out;
    };
    // Inverts by cofactors and divides by the determinant without a zero test, so the argument
    // must be non-singular.
    const auto inverse = [](const Mat& m) {
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        Mat out{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Taking the indices cyclically builds the cofactor signs in, and deriving the
                // rows from c and the columns from r transposes the result. For out[0][1] this
                // gives m[2][1] * m[0][2] - m[2][2] * m[0][1], with no separate factor of -1.
                const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                out[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
            }
        return out;
    };
    const Vec aces_white = {0.952646, 1, 1.008825};
    const struct {
        const char* what;
        const colorscience::bradford_adaptation& adaptation;
        Vec white;
    } cases[] = {
        {"from the white of colour space 18",
         colorscience::bradford_to_aces_white_from_gamut_18_white,
         {0.9485627, 1, 1.0771558}},
        {"from D65", colorscience::bradford_to_aces_white_from_d65, {0.95047, 1, 1.08883}},
        {"from the white of colour space 9",
         colorscience::bradford_to_aces_white_from_gamut_9_white,
         {0.95262, 1, 1.00858}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec from = apply(bradford, c.white);
        const Vec to = apply(bradford, aces_white);
        // Scales each cone response by target over source, so the source white's response becomes
        // exactly that of the ACES white.
        const Mat ratio = {{{to[0] / from[0], 0, 0}, {0, to[1] / from[1], 0}, {0, 0, to[2] / from[2]}}};
        // Acts on column vectors from right to left: into cone space, scale, and back to XYZ.
        // Swapping the factors would scale XYZ coordinates instead of cone responses.
        const Mat there = times(inverse(bradford), times(ratio, bradford));
        const Mat back = inverse(there);
        std::vector<double> there_rows, back_rows;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                there_rows.push_back(there[r][k]);
                back_rows.push_back(back[r][k]);
            }
        // For values from 1 to 2, rounding to float costs at most about 6e-8, so 1e-7 leaves room
        // for little more than storing the double result in single precision.
        expect_block_near(c.adaptation.to_aces_white, there_rows, 1e-7);
        expect_block_near(c.adaptation.from_aces_white, back_rows, 1e-7);
        // Homogeneous parts of a colour matrix.
        EXPECT_EQ(c.adaptation.to_aces_white(3, 3), 1.0f);
        EXPECT_EQ(c.adaptation.from_aces_white(0, 3), 0.0f);
        // The white goes to the ACES white and back.
        for (int r = 0; r < 3; ++r) {
            // Accumulated in double, so the error left is mainly the rounding of the three stored
            // elements, hence the slightly wider 2e-7 below.
            double x = 0, y = 0;
            for (int k = 0; k < 3; ++k) {
                x += c.adaptation.to_aces_white(r, k) * c.white[k];
                y += c.adaptation.from_aces_white(r, k) * aces_white[k];
            }
            EXPECT_NEAR(x, aces_white[r], 2e-7) << r;
            EXPECT_NEAR(y, c.white[r], 2e-7) << r;
        }
    }
    // The published Bradford matrix from D65 (0.3127, 0.329) to the ACES white (0.32168, 0.33767),
    // on column vectors; the D65 given here differs from that one (X 0.95046, Z 1.08906), which
    // moves the blue cone's ratio by about 2e-4.
    expect_block_near(
        colorscience::bradford_to_aces_white_from_d65.to_aces_white,
        {1.01303, 0.00610531, -0.014971, 0.00769823, 0.998165, -0.00503203, -0.00284131, 0.00468516, 0.924507}, 2.5e-4);
}
