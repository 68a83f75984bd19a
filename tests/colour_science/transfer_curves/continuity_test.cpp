// Each curve is continuous across its branch points, up to the small steps that some published
// curves carry in their own constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/colour_science/transfer_curves/curve_keys.h"

namespace range = colorscience::data_range;
using curve_tests::decode;
using curve_tests::encode;

namespace {

enum direction { decoder, encoder };

struct branch_point {
    colorscience::gamma::type key;
    direction dir;
    double at;            // in the curve's own domain (range 2 takes no step)
    double allowed_jump;  // relative to the value there
};

// Joins that the published constants leave slightly open.
constexpr double rounded = 1e-4;        // every curve not listed below
constexpr double flog_decode = 1.5e-2;  // F-Log: 1.2e-5 at linear 0.00089
constexpr double flog_encode = 1.2e-3;
constexpr double nlog = 1e-3;     // N-Log: 0.09% at code 452
constexpr double bt709 = 3.5e-3;  // the BT.709 camera curve: 0.081 against 0.08125

// clang-format off
const branch_point branch_points[] = {
    {1, decoder, 0.030001222851889303, rounded}, {1, encoder, 0, rounded},
    {2, decoder, 0.16736099187966763, rounded}, {2, encoder, 0.01125, rounded},
    {3, decoder, 0, rounded}, {3, encoder, -0.01, rounded},
    {4, decoder, 0.149658, rounded}, {4, encoder, 0.010591, rounded},
    {5, decoder, 0.181, rounded}, {5, encoder, 0.01, rounded},
    {7, decoder, 0.100537775223865, flog_decode}, {7, encoder, 0.00089, flog_encode},
    {34, decoder, 0.100686685370811, rounded}, {34, encoder, 0.000889, rounded},
    {8, decoder, 0.14, rounded}, {8, encoder, 0.0078, rounded},
    {37, decoder, 0.2, rounded}, {37, encoder, 0.36527040432526714, rounded},
    {21, decoder, -0.0684932, rounded}, {21, decoder, 1.08676, rounded},
    {21, encoder, -0.0452664 * 0.9, rounded}, {21, encoder, 8.00903 * 0.9, rounded},
    {9, decoder, 0.035388128, rounded},
    {10, decoder, 0.04076162, rounded}, {10, decoder, 0.105357102, rounded},
    {10, encoder, -0.0139999986 * 0.9, rounded}, {10, encoder, 0.0140000014 * 0.9, rounded},
    {11, decoder, 0.143510262521653, rounded}, {11, encoder, 0.005, rounded},
    {16, decoder, 0.145484191694285, rounded}, {16, encoder, 0.005, rounded},
    {23, decoder, 0.144978841437307, rounded}, {23, encoder, 0.005, rounded},
    {25, decoder, 0.107678128890664, rounded}, {25, encoder, 0.005, rounded},
    {26, decoder, 0.1452281233459, rounded}, {26, encoder, 0.005, rounded},
    {27, decoder, 0.114140463508968, rounded}, {27, encoder, 0.005, rounded},
    {28, decoder, 0.13388378308666996, rounded}, {28, encoder, 0.005, rounded},
    {30, decoder, 0.02740668, rounded}, {30, encoder, 0.00262409, rounded},
    {12, decoder, 452.0 / 1023, nlog}, {12, encoder, 0.328, nlog},
    {35, decoder, 0.20855531595464202, rounded}, {35, decoder, 0, rounded},
    {35, encoder, 0.01, rounded}, {35, encoder, -0.05641088, rounded},
    {36, decoder, 0, rounded}, {36, encoder, -0.01805699611991131, rounded},
    {13, decoder, 0.04045, rounded}, {13, encoder, 0.0031308, rounded},
    {17, decoder, 0.081, bt709}, {17, encoder, 0.018, bt709},
    {18, decoder, 0.155251141552511, rounded}, {18, encoder, 0.0078125, rounded},
    {19, decoder, -0.3013698630136986, rounded}, {19, decoder, 1.4679963120447153, rounded},
    {19, encoder, 0, rounded}, {19, encoder, 0x1p-15, rounded},
    {24, decoder, 0.5, rounded}, {24, encoder, 1, rounded},
    {32, decoder, 0.5, rounded}, {32, encoder, 1 / 3.208888888888889, rounded},
    {31, encoder, 0.03024, bt709}, {33, encoder, 0.03024 / 3.10152947601014, bt709},
};
// clang-format on

float apply(const branch_point& b, float in) {
    return b.dir == decoder ? decode(b.key, in, range::unspecified) : encode(b.key, in, range::unspecified);
}

}  // namespace

TEST(Continuity, CurvesMeetAtTheirBranchPoints) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (const branch_point& b : branch_points) {
        const float at = static_cast<float>(b.at);
        const float below = apply(b, std::nextafter(at, -inf));
        const float here = apply(b, at);
        const float above = apply(b, std::nextafter(at, inf));
        const double scale = std::max({std::fabs(here), 1e-3f});
        const double jump = std::max(std::fabs(here - below), std::fabs(above - here));
        EXPECT_LE(jump, b.allowed_jump * scale)
            << "key " << b.key << (b.dir == decoder ? " decoder at " : " encoder at ") << b.at;
    }
}

// The D-Log M decoder's toe used to end 10% below its logarithmic branch at code 0.2.
TEST(Continuity, DLogMToeMeetsTheLogBranch) {
    const float last_toe_code = std::nextafter(0.2f, 0.0f);  // 0.2f itself lies just above 0.2
    const float first_log_code = 0.2f;
    EXPECT_NEAR(decode(37, last_toe_code, range::full), 0.3652704, 1e-6);
    EXPECT_NEAR(decode(37, first_log_code, range::full), 0.3652704, 1e-6);
}

// Intended, not a fault: the Canon Log 2 encoder switches to its lower form only below linear
// -0.00754669 * 0.9, so just above that point it still uses the upper form.
TEST(Continuity, CanonLog2EncoderKeepsItsUpperFormDownToItsBranchPoint) {
    const double xs = -0.005;  // between the branch point and 0, before the 0.9 scale
    const double upper = std::log10(xs * 87.09937546 + 1) * 0.281863093 + 0.035388128;
    EXPECT_NEAR(encode(9, static_cast<float>(xs * 0.9), range::legal), upper, 1e-7);
    const double lower_at_branch = -(std::log10(1 + 0.00754669075534688 * 87.09937546) * 0.281863093 - 0.035388128);
    EXPECT_NEAR(encode(9, static_cast<float>(-0.0076 * 0.9), range::legal), lower_at_branch, 1e-3);
}
