/*
 * Checks how typed text becomes a curve value and which message comes back when it cannot. The
 * parameter id passed first decides how many points are needed and what range they may lie in.
 */
#include <gtest/gtest.h>

#include "plugin/custom_value_text.h"
#include "state_record/value_holders/fx_curve.h"

namespace {

// Spaces and semicolons both separate points, while a comma joins x to y. Id 32 accepts a single
// point and a negative y.
TEST(CustomValueText, CurvesFromPoints) {
    std::string message;
    const auto value = ParseCustomValueText(28, "0,0 0.5,0.6;1,1", &message);
    ASSERT_NE(value, nullptr) << message;
    const SplineCurveInfo curve = FxCurve::CurveOf(value.get());
    EXPECT_EQ(curve.x[1], 0.5);
    EXPECT_EQ(curve.y[1], 0.6);
    EXPECT_EQ(curve.x[2], 1.0);
    // Three points fill indexes 0 to 2; index 3 is the first unused one and holds -1.
    EXPECT_EQ(curve.x[3], -1.0);  // the rest not in use
    const auto hsl = ParseCustomValueText(32, "0.1,-0.2", &message);
    ASSERT_NE(hsl, nullptr) << message;
    EXPECT_EQ(FxCurve::CurveOf(hsl.get()).y[0], -0.2);
}

// Limits depend on the id: y = 0.3 fails for 33, whose range ends at 0.25. Equal x values count as
// not increasing.
TEST(CustomValueText, BadCurvesAreOneLine) {
    struct Case {
        std::uint32_t id;
        const char* text;
        const char* message;
    } cases[] = {
        {28, "0,0", "a curve takes 2 to 10 points \"x,y\""},
        {32, "", "a curve takes 1 to 10 points \"x,y\""},
        {28, "0,0 0.1,0.1 0.2,0.2 0.3,0.3 0.4,0.4 0.5,0.5 0.6,0.6 0.7,0.7 0.8,0.8 0.9,0.9 1,1",
         "a curve takes 2 to 10 points \"x,y\""},
        {29, "0,0 1;1", "\"1\" is not a point \"x,y\""},
        {29, "0,0 1,nan", "\"1,nan\" is not a point \"x,y\""},
        {30, "0,0 1,1.5", "point \"1,1.5\" lies outside x 0..1, y 0..1"},
        {33, "0.5,0.3", "point \"0.5,0.3\" lies outside x 0..1, y -0.25..0.25"},
        {31, "0.5,0 0.5,1", "the points' x must increase"},
        {1, "1.2.2", "this parameter takes no value"},
        {35, "1", "this parameter takes no value"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(ParseCustomValueText(c.id, c.text, &message), nullptr) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

}  // namespace
