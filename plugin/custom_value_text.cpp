/*
 * Parses a curve typed as text into a custom parameter value. The parameter id selects the limits,
 * the text is split into points, and each point is parsed and checked before it enters the curve
 * record from which the value is built. The first problem ends the parse with a message.
 */
#include "plugin/custom_value_text.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "plugin/parameter_ids.h"
#include "state_record/value_holders/fx_curve.h"
#include "state_record/value_holders/spline_curve_data2.h"

namespace {

// Lets each check report and return in one statement; a null message pointer just drops the text.
std::shared_ptr<const FxCustomParameterValue> Fail(std::string* message, std::string text) {
    if (message) *message = std::move(text);
    return nullptr;
}

// The number must fill the whole text. from_chars skips no spaces and takes no leading plus, so
// "+0.5" and "0.5x" both fail.
bool ParseNumber(std::string_view text, double* value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(*value);
}

}  // namespace

std::shared_ptr<const FxCustomParameterValue> ParseCustomValueText(std::uint32_t parameterID, std::string_view text,
                                                                   std::string* message) {
    // The range test relies on the curve ids being contiguous, with the hue, saturation and
    // lightness curves at the upper end.
    if (parameterID < kParamYRGBCurve || parameterID > kParamLightCurve) {
        return Fail(message, "this parameter takes no value");
    }
    const bool hsl = parameterID >= kParamHueCurve;
    const double lowY = hsl ? -0.25 : 0.0, highY = hsl ? 0.25 : 1.0;
    const std::size_t fewest = hsl ? 1 : 2;

    std::vector<std::string_view> points;
    std::size_t start = 0;
    // The loop runs one step past the last character to close the final point. Empty runs are
    // skipped, so "0,0; 1,1" gives two points, not three.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ' || text[i] == ';') {
            if (i > start) points.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (points.size() < fewest || points.size() > 10) {
        return Fail(message, "a curve takes " + std::to_string(fewest) + " to 10 points \"x,y\"");
    }
    SplineCurveInfo curve;
    SplineCurveData2::Invalidate(&curve);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t comma = points[i].find(',');
        double x = 0, y = 0;
        // The split is at the first comma, so "0,1,2" leaves "1,2" as y, which is no number.
        if (comma == std::string_view::npos || !ParseNumber(points[i].substr(0, comma), &x) ||
            !ParseNumber(points[i].substr(comma + 1), &y)) {
            return Fail(message, std::string("\"").append(points[i]).append("\" is not a point \"x,y\""));
        }
        if (x < 0.0 || x > 1.0 || y < lowY || y > highY) {
            return Fail(message, std::string("point \"")
                                     .append(points[i])
                                     .append("\" lies outside x 0..1, y ")
                                     .append(hsl ? "-0.25..0.25" : "0..1"));
        }
        // Equal x values fail too: "0.5,0 0.5,1" is refused at its second point.
        if (i > 0 && !(x > curve.x[i - 1])) return Fail(message, "the points' x must increase");
        curve.x[i] = x;
        curve.y[i] = y;
    }
    return FxCurve::initWithCurve(&curve);
}
