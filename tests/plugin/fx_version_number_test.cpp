/*
 * Checks the three-part version value: its coded form, its decoding from doubles, and its
 * interpolation, equality and copying. The decoding cases go through Decode, which fills a coder
 * by hand instead of encoding a version first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/fx_version_number.h"

namespace {

// Writing the keys directly lets a test supply fractions, NaN or huge numbers. The result is null
// if decoding yields nothing or another class.
std::shared_ptr<FxVersionNumber> Decode(double major, double minor, double build) {
    FxCoder coder;
    coder.encodeDouble(major, "MajorVersion");
    coder.encodeDouble(minor, "MinorVersion");
    coder.encodeDouble(build, "BuildVersion");
    return std::dynamic_pointer_cast<FxVersionNumber>(FxVersionNumber::initWithCoder(coder));
}

TEST(FxVersionNumber, CodedAsThreeDoubles) {
    const FxVersionNumber version(1, 2, 2);
    FxCoder coder;
    version.encodeWithCoder(coder);
    EXPECT_EQ(coder.decodeDoubleForKey("MajorVersion"), 1.0);
    EXPECT_EQ(coder.decodeDoubleForKey("MinorVersion"), 2.0);
    EXPECT_EQ(coder.decodeDoubleForKey("BuildVersion"), 2.0);
    EXPECT_TRUE(FxVersionNumber::supportsSecureCoding());
}

// Truncation differs from rounding down for negatives: -1.9 becomes -1, not -2, and -0.7 becomes
// 0. NaN decodes to 0, and 1e300 and -1e300 clamp to the ends of the 32-bit range.
TEST(FxVersionNumber, DecodingTruncatesTowardZero) {
    struct Case {
        double coded[3];
        int expected[3];
    } cases[] = {
        {{1.9, 2.0, 2.7}, {1, 2, 2}},
        {{-1.9, 0.2, -0.7}, {-1, 0, 0}},
        // Values a project should never hold still decode to something defined.
        {{std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300},
         {0, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}},
    };
    for (const Case& c : cases) {
        const auto version = Decode(c.coded[0], c.coded[1], c.coded[2]);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->major(), c.expected[0]);
        EXPECT_EQ(version->minor(), c.expected[1]);
        EXPECT_EQ(version->build(), c.expected[2]);
    }
}

// The weight plays no part: even at 0, where a blend would give 1.2.2, the result is 3.4.5.
TEST(FxVersionNumber, InterpolationStepsToTheOtherValue) {
    const FxVersionNumber a(1, 2, 2), b(3, 4, 5);
    for (float weight : {0.0f, 0.3f, 1.0f}) {
        const auto between = std::dynamic_pointer_cast<FxVersionNumber>(a.interpolateBetween(&b, weight));
        ASSERT_NE(between, nullptr);
        EXPECT_TRUE(between->isEqual(&b)) << weight;
    }
}

// A difference in one component is enough to make versions unequal, and null equals no version.
TEST(FxVersionNumber, EqualityIsExact) {
    const FxVersionNumber a(1, 2, 2), same(1, 2, 2), otherBuild(1, 2, 3), otherMajor(2, 2, 2);
    EXPECT_TRUE(a.isEqual(&same));
    EXPECT_FALSE(a.isEqual(&otherBuild));
    EXPECT_FALSE(a.isEqual(&otherMajor));
    EXPECT_FALSE(a.isEqual(nullptr));
}

// Changing the original's build to 9 must leave the copy at 2, which shows the two share no state.
TEST(FxVersionNumber, CopyIsIndependent) {
    FxVersionNumber original(1, 2, 2);
    const auto copy = std::dynamic_pointer_cast<FxVersionNumber>(original.copyWithZone());
    original.setBuild(9);
    EXPECT_EQ(copy->build(), 2);
    EXPECT_EQ(copy->major(), 1);
}

}  // namespace
