// The published values each curve must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/colour_science/transfer_curves/curve_keys.h"

namespace range = colorscience::data_range;
using curve_tests::decode;
using curve_tests::encode;

namespace {

struct example {
    colorscience::gamma::type key;
    range::type range;
    float input;
    double expected;
    double tolerance;
};

// Values given to six decimals: half a unit of the sixth decimal, plus a float's last place.
constexpr double six_decimals = 6e-7;

}  // namespace

TEST(WorkedExamples, MiddleGreyEncodes) {
    const example table[] = {
        {1, range::full, 0.18f, 0.339533, six_decimals},   // S-Log2
        {2, range::full, 0.18f, 0.410557, six_decimals},   // S-Log3
        {3, range::full, 0.18f, 0.333333, six_decimals},   // Log3G10
        {4, range::full, 0.18f, 0.391007, six_decimals},   // LogC
        {5, range::full, 0.18f, 0.423311, six_decimals},   // V-Log
        {6, range::full, 0.18f, 0.423311, six_decimals},   // V-Log
        {7, range::full, 0.18f, 0.459318, six_decimals},   // F-Log
        {34, range::full, 0.18f, 0.391007, six_decimals},  // F-Log2
        {8, range::full, 0.18f, 0.398765, six_decimals},   // D-Log
        {21, range::full, 0.18f, 0.343390, six_decimals},  // Canon Log
        {9, range::full, 0.18f, 0.398255, six_decimals},   // Canon Log 2
        {10, range::full, 0.18f, 0.343389, six_decimals},  // Canon Log 3
        {11, range::full, 0.18f, 0.390625, six_decimals},  // film curves
        {16, range::full, 0.18f, 0.390625, six_decimals},
        {23, range::full, 0.18f, 0.390625, six_decimals},
        {25, range::full, 0.18f, 0.390625, six_decimals},
        {26, range::full, 0.18f, 0.390625, six_decimals},
        {27, range::full, 0.18f, 0.391007, six_decimals},
        {28, range::full, 0.18f, 0.391007, six_decimals},  // Blackmagic Film Generation 5
        {30, range::full, 0.18f, 0.350317, six_decimals},  // DaVinci Intermediate
        {12, range::full, 0.18f, 0.363668, six_decimals},  // N-Log
        {20, range::full, 0.18f, 0.457320, six_decimals},  // Cineon
        {22, range::full, 0.18f, 0.645623, six_decimals},  // Protune
        {35, range::full, 0.18f, 0.488272, six_decimals},  // Apple Log
        {36, range::full, 0.18f, 0.278396, six_decimals},  // LogC4
        {13, range::full, 0.18f, 0.461356, six_decimals},  // sRGB
        {17, range::full, 0.18f, 0.409008, six_decimals},  // Rec.709
        {18, range::full, 0.18f, 0.413588, six_decimals},  // ACEScct
        {19, range::full, 0.18f, 0.413588, six_decimals},  // ACEScc
        {32, range::full, 0.18f, 0.38, six_decimals},      // HLG for BT.2408
        {33, range::full, 0.18f, 0.38, six_decimals},      // ST 2084 for BT.2408
        // legal range gives the legal-expanded value; range 2 takes no step at all
        {2, range::legal, 0.18f, 0.406393, six_decimals},
        {10, range::legal, 0.18f, 0.327954, six_decimals},
        {2, range::unspecified, 0.18f, 0.410557, six_decimals},
        {10, range::unspecified, 0.18f, 0.327954, six_decimals},
    };
    for (const example& e : table)
        EXPECT_NEAR(encode(e.key, e.input, e.range), e.expected, e.tolerance)
            << "key " << e.key << " range " << e.range;
}

TEST(WorkedExamples, DisplayAndHdrCurves) {
    const float below_one = std::nextafter(1.0f, 0.0f);
    // sRGB's encoder scale is 1.055 in single precision, so linear 1 lands one step below 1.
    EXPECT_EQ(encode(13, 1.0f, range::full), below_one);
    EXPECT_EQ(decode(13, 1.0f, range::full), 1.0f);
    EXPECT_EQ(encode(17, 1.0f, range::full), 1.0f);
    EXPECT_EQ(decode(17, 1.0f, range::full), 1.0f);

    // clang-format off
    const example decodes[] = {
        {18, range::full, 0.0f, -0.006917, six_decimals},   // ACEScct: no upper limit
        {18, range::full, 1.5f, 96618, 1},
        {19, range::full, 1.5f, 65504, 0},                  // ACEScc: half-float maximum
        {19, range::legal, 1.7f, 65504, 0},                 // 1.518280 after the range step
        {19, range::legal, 1.5f, 15074, 1},                 // 1.347019 after the range step
        {24, range::full, 1.0f, 12.0000003, 2e-6},          // HLG
        {24, range::full, 0.5f, 1, 1e-7},
        {24, range::full, -0.25f, -0.25, 0},
        {31, range::full, 1.0f, 100.0000573, 1e-5},         // ST 2084
        {33, range::full, 1.0f, 32.2421754, 4e-6},          // ST 2084 for BT.2408
    };
    // clang-format on
    for (const example& e : decodes)
        EXPECT_NEAR(decode(e.key, e.input, e.range), e.expected, e.tolerance)
            << "key " << e.key << " code " << e.input << " range " << e.range;

    const example encodes[] = {
        {19, range::full, 0.0f, -0.358447, six_decimals},  // ACEScc
        {24, range::full, 1.0f, 0.5, 1e-7},                // HLG
        {24, range::full, 12.0f, 1, 1e-7},
        {31, range::full, 0.0f, 0.00000073096, 1e-11},  // ST 2084
        {31, range::full, 100.0f, 0.99999993, 1e-7},
    };
    for (const example& e : encodes)
        EXPECT_NEAR(encode(e.key, e.input, e.range), e.expected, e.tolerance)
            << "key " << e.key << " linear " << e.input << " range " << e.range;

    EXPECT_NEAR(decode(19, encode(19, 0.0f, range::full), range::full), 0.0f, 1e-9);
}

TEST(WorkedExamples, Log3G10ComputesInSinglePrecision) {
    EXPECT_EQ(decode(3, 0.0f, range::full), -0.01f);
    EXPECT_EQ(encode(3, -0.01f, range::full), 0.0f);
    // The legal step uses the single-precision constants: code 0 steps to 0.0625610948f exactly.
    EXPECT_EQ(decode(3, 0.0f, range::legal), decode(3, 0.06256109476089478f, range::full));
}
