/*
 * Exercises the sampled spline from control points to evaluated pairs. Setting points computes
 * derivatives and fills a table of evenly spaced samples over the range; evaluation then reads y
 * from that table, not from the cubics. Each test runs with float and double points, though the
 * table holds doubles in both cases. Several tests pin what evaluation returns when the table
 * could not be built.
 */
#include "maths/pchip_spline.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using math::pchip_spline;
using math::vector2;

template <typename T>
class PchipSpline : public testing::Test {
protected:
    // Sets the sample count before the points, since the table is filled when the points arrive.
    // Tests call it through this-> because the base class depends on the template parameter.
    static pchip_spline<T> make(const std::vector<vector2<T>>& p, std::uint32_t samples = 512) {
        pchip_spline<T> s(samples);
        s.set_points(p);
        return s;
    }
};
using ElementTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(PchipSpline, ElementTypes);

TYPED_TEST(PchipSpline, NewSplineHasUnitRangeMappingOffAndNoPoints) {
    const pchip_spline<TypeParam> s(500);
    EXPECT_EQ(s.range(), (vector2<TypeParam>{0, 1}));
    EXPECT_FALSE(s.normalized_input());
    EXPECT_EQ(s.sample_count(), 500u);
    // Without points even x comes back as 0, not as the input 0.3.
    EXPECT_EQ(s(0.3f), (vector2<TypeParam>{0, 0}));
}

TYPED_TEST(PchipSpline, MonotoneCurveThroughThreePoints) {
    const auto s = this->make({{0, 0}, {TypeParam(0.5), TypeParam(0.8)}, {1, 1}});
    // The secants are 1.6 and 0.4. The first end gives 1.5*1.6 - 0.5*0.4 = 2.2, the middle
    // 2*1.6*0.4 / (1.6 + 0.4) = 0.64, and the last end's estimate of -0.2 is replaced by 0.
    const std::vector<double> d = {2.2, 0.64, 0};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(s.derivatives()[i], d[i], 1e-6);  // float points: 0.8f
    EXPECT_NEAR(s(0.25f).y, 0.4974989, 1e-6);
    // Slightly below the control value 0.8: with 512 samples, 0.5 lies at position 255.5, and the
    // chord between two samples runs under the curve.
    EXPECT_NEAR(s(0.5f).y, 0.7999987, 1e-6);
    EXPECT_EQ(s(1.0f).y, TypeParam(1));
    EXPECT_EQ(s(0.25f).x, TypeParam(0.25f));
}

TYPED_TEST(PchipSpline, TwoPointsAreAStraightLineExtendedOverTheRange) {
    const auto s = this->make({{TypeParam(0.2), TypeParam(0.1)}, {TypeParam(0.8), TypeParam(0.9)}});
    ASSERT_EQ(s.samples().size(), 512u);
    // The slope is 0.8 / 0.6 = 4/3, so the line reaches 0.1 - 0.2*4/3 at x = 0.
    EXPECT_NEAR(s.samples().front(), -0.1666667, 1e-6);
    EXPECT_NEAR(s.samples().back(), 1.1666667, 1e-6);
    EXPECT_NEAR(s(0.5f).y, 0.5, 1e-6);
}

TYPED_TEST(PchipSpline, InputsOutsideTheRangeClampToTheEndSamplesAndSamplePositionsAreExact) {
    const auto s = this->make({{0, 0}, {TypeParam(0.5), TypeParam(0.8)}, {1, 1}}, 5);
    ASSERT_EQ(s.sample_xs(), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(s(-3.0f).y, TypeParam(s.samples().front()));
    EXPECT_EQ(s(7.0f).y, TypeParam(s.samples().back()));
    EXPECT_EQ(s(0.75f).y, TypeParam(s.samples()[3]));
    // Only the table lookup is clamped; the returned x is still the input.
    EXPECT_EQ(s(-3.0f).x, TypeParam(-3));
}

TYPED_TEST(PchipSpline, OnePointGivesItsYAtTheInput) {
    testing::internal::CaptureStdout();  // the table cannot be built from one point
    const auto s = this->make({{TypeParam(0.3), TypeParam(0.6)}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nSPLINE_PCHIP_SET - Fatal error!\n  Number of data points less than 2.\n"
              "\nSPLINE_PCHIP_VAL - Fatal error!\n  Number of data points less than 2.\n");
    // A single point is answered from the point itself, so the result holds despite both routines
    // having refused the data.
    EXPECT_EQ(s(0.9f), (vector2<TypeParam>{TypeParam(0.9f), TypeParam(0.6)}));
}

TYPED_TEST(PchipSpline, RepeatedXLeavesTheTableAsItWas) {
    testing::internal::CaptureStdout();
    const auto s = this->make({{0, 0}, {TypeParam(0.5), 1}, {TypeParam(0.5), TypeParam(0.2)}, {1, 1}});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  X array not strictly increasing.\n"), std::string::npos);
    // The refused points leave the zeros the table started with, so evaluation gives 0 instead of
    // a partly built curve.
    EXPECT_EQ(s.samples(), std::vector<double>(512, 0.0));
    EXPECT_EQ(s(0.6f).y, TypeParam(0));
}

TYPED_TEST(PchipSpline, SetRangeRebuildsTheTableAndMappingUsesIt) {
    auto s = this->make({{0, 0}, {1, 1}, {2, 4}}, 3);
    // The points were sampled over 0 to 1 first; changing the range must resample them without
    // another set_points call.
    s.set_range(0, 2);
    EXPECT_EQ(s.sample_xs(), (std::vector<double>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(s.samples()[2], 4.0);
    s.set_normalized_input(true);
    const auto r = s(0.5f);
    // The mapping turns 0.5 into 0 + 0.5*2 = 1, and the returned x is the mapped value.
    EXPECT_EQ(r.x, TypeParam(1));
    EXPECT_DOUBLE_EQ(r.y, 1.0);
}

TYPED_TEST(PchipSpline, MovedFromSplineEvaluatesAsEmpty) {
    auto source = this->make({{0, 0}, {TypeParam(0.5), TypeParam(0.8)}, {1, 1}});
    // Taken before the move, as the source has nothing left to compare with afterwards.
    const auto before = source(0.25f);
    const pchip_spline<TypeParam> moved(std::move(source));
    EXPECT_EQ(moved(0.25f), before);
    EXPECT_EQ(source(0.25f), (vector2<TypeParam>{0, 0}));
}
