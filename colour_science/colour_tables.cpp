/*
 * Holds the colour-space primaries and the Bradford matrices as constants, and derives the RGB to
 * XYZ matrices and their inverses from the primaries. The derivation runs in one direction:
 * gamut_primaries feeds rgb_to_xyz_matrices, whose result feeds xyz_to_rgb_matrices, so a changed
 * chromaticity reaches both matrix tables by itself. The Bradford adaptations are literals instead
 * and do not follow a change to a white point. Each matrix table is a function-local static, which
 * lets the first caller build it whatever the order of static initialisation.
 */
#include "colour_science/colour_tables.h"

namespace colorscience {

namespace {

// D65 as the tables write it, and the ACES white.
constexpr math::vector2<float> d65{0.31271f, 0.32902f};
// Shared by aces_ap0 and the entry for key 14; key 9 spells out its own, slightly different white.
constexpr math::vector2<float> aces_white{0.32168f, 0.33767f};

// The negative blue y is deliberate: such a primary lies outside the real colours, and the matrix
// derivation needs no special case for it.
constexpr primaries s_gamut{{0.73f, 0.28f}, {0.14f, 0.855f}, {0.1f, -0.05f}, d65};
constexpr primaries rec2020{{0.708f, 0.292f}, {0.17f, 0.797f}, {0.131f, 0.046f}, d65};
constexpr primaries aces_ap0{{0.7347f, 0.2653f}, {0.0f, 1.0f}, {0.0001f, -0.077f}, aces_white};

}  // namespace

// The array takes exactly gamut_count rows. One row too many does not compile, but one too few
// leaves a zero-filled entry with key 0, which find(0) would then return. Key 28 has no row, so
// looking it up gives nullptr.
constinit const gamut_table<primaries> gamut_primaries{{{
    {1, s_gamut},
    {2, s_gamut},
    {3, {{0.766f, 0.275f}, {0.225f, 0.8f}, {0.089f, -0.087f}, d65}},
    {4, {{0.729999f, 0.28f}, {0.165f, 0.84f}, {0.1f, -0.03f}, d65}},
    {5, {{0.780308f, 0.304253f}, {0.121594f, 1.493995f}, {0.095612f, -0.084589f}, d65}},
    {6, {{0.684f, 0.313f}, {0.221f, 0.848f}, {0.0861f, -0.102f}, d65}},
    {7, rec2020},
    {8, {{0.710045f, 0.310001f}, {0.209957f, 0.880087f}, {0.089994f, -0.080013f}, d65}},
    {9, {{0.7393f, 0.2704f}, {0.1786f, 1.0986f}, {0.0708f, -0.1173f}, {0.3217f, 0.3377f}}},
    {10, {{0.717722f, 0.317118f}, {0.228041f, 0.861569f}, {0.100584f, -0.082045f}, d65}},
    {11, rec2020},
    {12, {{0.64f, 0.33f}, {0.3f, 0.6f}, {0.15f, 0.06f}, d65}},
    {13, aces_ap0},
    {14, {{0.713f, 0.293f}, {0.165f, 0.83f}, {0.128f, 0.044f}, aces_white}},
    {15, rec2020},
    {16, aces_ap0},
    {17, {{0.69848f, 0.193026f}, {0.329555f, 1.024597f}, {0.108443f, -0.034679f}, d65}},
    {18, {{0.9173f, 0.2502f}, {0.2833f, 1.7072f}, {0.0856f, -0.0708f}, {0.3135f, 0.3305f}}},
    {19, {{0.8608f, 0.3689f}, {0.3282f, 0.6156f}, {0.0783f, -0.0233f}, d65}},
    {20, {{0.68f, 0.32f}, {0.265f, 0.69f}, {0.15f, 0.06f}, d65}},
    {21, {{0.7587f, 0.3304f}, {0.2949f, 0.7081f}, {0.1442f, 0.0504f}, d65}},
    {22, {{0.7587f, 0.3304f}, {0.2949f, 0.7081f}, {0.086f, -0.0459f}, d65}},
    {23, {{0.7026f, 0.3302f}, {0.2958f, 0.6897f}, {0.1111f, -0.0043f}, d65}},
    {24, {{0.7639f, 0.2915f}, {0.1576f, 0.9325f}, {0.079f, -0.1155f}, d65}},
    {25, {{0.64f, 0.33f}, {0.29f, 0.6f}, {0.15f, 0.06f}, d65}},
    {26, {{0.63f, 0.34f}, {0.31f, 0.595f}, {0.155f, 0.07f}, d65}},
    {27, {{0.8f, 0.313f}, {0.1618f, 0.9877f}, {0.079f, -0.1155f}, d65}},
    {29, {{0.7347f, 0.2653f}, {0.1424f, 0.8576f}, {0.0991f, -0.0308f}, d65}},
    {30, {{0.7347f, 0.2653f}, {0.0263f, 0.9737f}, {0.1173f, -0.0224f}, d65}},
}}};

// Both stored as published; the inverse is not computed from the matrix.
// clang-format off
constinit const math::matrix4<float> bradford_matrix = math::matrix4<float>::from3x3(
    0.8951f, 0.2664f, -0.1614f,
    -0.7502f, 1.7135f, 0.0367f,
    0.0389f, -0.0685f, 1.0296f);
// The product with bradford_matrix is the identity only to within the rounding of the printed
// digits. A change to either matrix needs a matching change to the other.
constinit const math::matrix4<float> bradford_inverse_matrix = math::matrix4<float>::from3x3(
    0.9869929f, -0.1470543f, 0.1599627f,
    0.4323053f, 0.5183603f, 0.0492912f,
    -0.0085287f, 0.0400428f, 0.9684867f);

// Worked out in double precision from the published Bradford matrix and the two whites, rounded to
// float; the way back is the inverse of the way there.
constinit const bradford_adaptation bradford_to_aces_white_from_gamut_18_white = {
    math::matrix4<float>::from3x3(
        1.01278123f, 0.00616206499f, -0.0131852469f,
        0.00798960815f, 0.99726445f, -0.00449618695f,
        -0.00241279704f, 0.00391962761f, 0.935049564f),
    math::matrix4<float>::from3x3(
        0.987461732f, -0.00615610581f, 0.0138947156f,
        -0.00789943625f, 1.00277335f, 0.00471044596f,
        0.00258115472f, -0.00421940365f, 1.06947813f)};

constinit const bradford_adaptation bradford_to_aces_white_from_d65 = {
    math::matrix4<float>::from3x3(
        1.01299107f, 0.00608449881f, -0.0149298946f,
        0.00767092971f, 0.998172664f, -0.00501791166f,
        -0.00283398558f, 0.00467336861f, 0.92470381f),
    math::matrix4<float>::from3x3(
        0.987266175f, -0.0060924919f, 0.0159069404f,
        -0.00757171066f, 1.00185195f, 0.00531430681f,
        0.00306399029f, -0.00508194025f, 1.08144925f)};

constinit const bradford_adaptation bradford_to_aces_white_from_gamut_9_white = {
    math::matrix4<float>::from3x3(
        0.999985414f, -4.67187334e-06f, 4.41873706e-05f,
        -2.15439371e-06f, 0.999988176f, 1.37579854e-05f,
        9.91002151e-06f, -1.73429404e-05f, 1.00025075f),
    math::matrix4<float>::from3x3(
        1.00001459f, 4.67123056e-06f, -4.41770019e-05f,
        2.15458692e-06f, 1.00001182f, -1.37547942e-05f,
        -9.90764434e-06f, 1.73387515e-05f, 0.999749312f)};
// clang-format on

namespace {

// The normalised primary matrix of SMPTE RP 177 for one set of primaries, in single precision:
// P has the rows (Xr, Xg, Xb), (1, 1, 1), (Zr, Zg, Zb); the scales S = P^-1 (Xw, 1, Zw) make
// RGB (1, 1, 1) map to the white at luminance 1; the result is P diag(S).
math::matrix4<float> normalised_primary_matrix(const primaries& p) {
    // The luminance row of P below is written as ones, so these conversions have to yield points
    // scaled to Y = 1.
    const math::vector3<float> r = math::xy_to_xyz(p.red);
    const math::vector3<float> g = math::xy_to_xyz(p.green);
    const math::vector3<float> b = math::xy_to_xyz(p.blue);
    const math::vector3<float> w = math::xy_to_xyz(p.white);

    const auto P = math::matrix4<float>::from3x3(r.x, g.x, b.x, 1.0f, 1.0f, 1.0f, r.z, g.z, b.z);
    // P can be inverted only while the three primaries do not lie on one line in the (x, y) plane.
    const auto Pinv = math::matrix4<float>::inverse(P);
    float S[3];
    // The middle term has no factor because the white's Y is 1. S becomes the luminance row of the
    // result and sums to 1 up to rounding; for key 12 it is about 0.2126, 0.7152, 0.0722.
    // Regrouping the additions may change the last bits of the matrices.
    for (int i = 0; i < 3; ++i) S[i] = (Pinv(i, 0) * w.x + Pinv(i, 1)) + Pinv(i, 2) * w.z;

    // clang-format off
    return math::matrix4<float>::from3x3(r.x * S[0], g.x * S[1], b.x * S[2],
                                         S[0], S[1], S[2],
                                         r.z * S[0], g.z * S[1], b.z * S[2]);
    // clang-format on
}

using matrix_table = gamut_table<math::matrix4<float>>;

// Applies make to each value and keeps the key and the order of the source. The index is not
// checked, so the source must not hold more than gamut_count entries; the gamut_table sources
// passed here hold exactly that many.
template <typename Source, typename Make>
matrix_table build_matrix_table(const Source& source, Make make) {
    std::array<matrix_table::entry, gamut_count> entries{};
    std::size_t i = 0;
    for (const auto& e : source) entries[i++] = {e.key, make(e.value)};
    return matrix_table(entries);
}

}  // namespace

const matrix_table& rgb_to_xyz_matrices() {
    // Built once by the first call; the language makes threads that arrive meanwhile wait for the
    // finished table.
    static const matrix_table table = build_matrix_table(gamut_primaries, normalised_primary_matrix);
    return table;
}

const matrix_table& xyz_to_rgb_matrices() {
    // Calling rgb_to_xyz_matrices() here, rather than reading a global, guarantees that the
    // forward table is complete before it is inverted.
    static const matrix_table table = build_matrix_table(
        rgb_to_xyz_matrices(), [](const math::matrix4<float>& m) { return math::matrix4<float>::inverse(m); });
    return table;
}

namespace {
// Builds both matrix tables during static initialisation, before main.
[[maybe_unused]] const bool matrix_tables_built = (xyz_to_rgb_matrices(), true);
}  // namespace

}  // namespace colorscience
