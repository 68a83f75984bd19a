/*
 * Checks the two curve maps both as tables and as functions: which keys they hold, that a lookup
 * adds none, that channels do not influence each other, and how the range argument changes an
 * encoded value. The expected keys and domains come from all_curve_keys. Values that should come
 * from the same computation are compared exactly; only results that took a range step get a
 * tolerance, since the test repeats that step in double.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/colour_science/transfer_curves/curve_keys.h"

namespace cs = colorscience;
namespace range = colorscience::data_range;
using curve_tests::all_curve_keys;

TEST(CurveMaps, EveryDefinedKeyHasADecoderAndAnEncoder) {
    for (const auto& k : all_curve_keys) {
        EXPECT_NE(cs::gamma::to_linear.find(k.key), nullptr) << k.key << " " << k.name;
        EXPECT_NE(cs::gamma::from_linear.find(k.key), nullptr) << k.key << " " << k.name;
    }
    // The lookups above show that every listed key is present; equal sizes then show that neither
    // map holds a key missing from the list.
    EXPECT_EQ(cs::gamma::to_linear.size(), all_curve_keys.size());
    EXPECT_EQ(cs::gamma::from_linear.size(), all_curve_keys.size());
}

TEST(CurveMaps, KeysWithoutACurveAreNotFound) {
    // 14 and 15 are the gap inside the key range, 0 and 38 its outer neighbours. The extreme
    // integers would expose a lookup that used the key as an index without checking its bounds.
    for (cs::gamma::type key : {0, 14, 15, 38, 39, -1, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(cs::gamma::to_linear.find(key), nullptr) << key;
        EXPECT_EQ(cs::gamma::from_linear.find(key), nullptr) << key;
        EXPECT_FALSE(cs::gamma::to_linear.contains(key)) << key;
    }
    EXPECT_EQ(cs::gamma::to_linear.size(), all_curve_keys.size());  // looking up added nothing
}

TEST(CurveMaps, KeysFiveAndSixAreBothVLog) {
    // The first two values lie below V-Log's switch from line to logarithm at 0.01 and the last
    // two above it, so the encoder runs both branches.
    for (float x : {-0.01f, 0.005f, 0.18f, 1.5f})
        for (auto r : curve_tests::all_ranges) {
            EXPECT_EQ(curve_tests::encode(5, x, r), curve_tests::encode(6, x, r));
            EXPECT_EQ(curve_tests::decode(5, x, r), curve_tests::decode(6, x, r));
        }
}

TEST(CurveMaps, ChannelsAreTransformedIndependently) {
    // Three different values, so a curve that mixed or swapped channels would disagree with the
    // grey triples used by encode and decode.
    const math::vector3<float> triple{0.02f, 0.18f, 0.9f};
    for (const auto& k : all_curve_keys)
        for (auto r : curve_tests::all_ranges) {
            const auto enc = cs::gamma::from_linear.find(k.key)(triple, r);
            const auto dec = cs::gamma::to_linear.find(k.key)(triple, r);
            EXPECT_EQ(enc.x, curve_tests::encode(k.key, triple.x, r)) << k.name;
            EXPECT_EQ(enc.y, curve_tests::encode(k.key, triple.y, r)) << k.name;
            EXPECT_EQ(enc.z, curve_tests::encode(k.key, triple.z, r)) << k.name;
            EXPECT_EQ(dec.x, curve_tests::decode(k.key, triple.x, r)) << k.name;
            EXPECT_EQ(dec.y, curve_tests::decode(k.key, triple.y, r)) << k.name;
            EXPECT_EQ(dec.z, curve_tests::decode(k.key, triple.z, r)) << k.name;
        }
}

// Each curve's range rule: which range value takes which step after encoding. Curves over code
// values compress legal-range signals, curves over legal-normalised values expand full-range ones,
// the ST 2084 curves take no step, and range 2 never takes one.
TEST(CurveMaps, EncodersFollowTheRangeRuleOfTheirDomain) {
    constexpr double L = cs::gamma::legal_scale;
    constexpr double O = cs::gamma::legal_offset;
    for (const auto& k : all_curve_keys)
        for (float x : {0.0f, 0.01f, 0.18f, 0.9f, 1.7f}) {
            const double full = curve_tests::encode(k.key, x, range::full);
            const double legal = curve_tests::encode(k.key, x, range::legal);
            const double none = curve_tests::encode(k.key, x, range::unspecified);
            SCOPED_TRACE(std::string(k.name) + " x=" + std::to_string(x));
            switch (k.domain) {
                case curve_tests::curve_domain::code_value:
                    EXPECT_EQ(none, full);
                    // Undoes the legal scaling. S-Log3 at 0.18 encodes to 0.410557 in full range;
                    // less 0.062561 and divided by 0.856305 that is 0.406393.
                    EXPECT_NEAR(legal, (full - O) / L, 3e-7);
                    break;
                case curve_tests::curve_domain::legal_normalised:
                    EXPECT_EQ(none, legal);
                    // The step runs the other way here, because the curve itself yields the
                    // legal-normalised value. Canon Log 3 at 0.18 gives 0.327954, and times
                    // 0.856305 plus 0.062561 that is about 0.34339 for full range.
                    EXPECT_NEAR(full, legal * L + O, 3e-7);
                    break;
                case curve_tests::curve_domain::none:
                    EXPECT_EQ(full, none);
                    EXPECT_EQ(legal, none);
                    break;
            }
        }
}
