/*
 * Camera code values are carried to the shared interchange space and back, and linear RGB from one
 * colour space to another. A CameraColour joins a pair of transfer curves, which work in float, to
 * matrices kept in double; the interchange functions then put a three-part log curve on each
 * channel. Both directions of that curve share the same joins and the same end values, so a change
 * to one part has to be made in its inverse too.
 */
#include "tools/sample_data/colour_conversions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"

namespace sampledata {

namespace {

math::matrix4<double> widen(const math::matrix4<float>& m) {
    math::matrix4<double> wide{};
    for (int i = 0; i < 16; ++i) wide.m[i] = m.m[i];
    return wide;
}

math::matrix4<double> rgb_to_xyz(colorscience::gamut::type space) {
    const math::matrix4<float>* m = colorscience::rgb_to_xyz_matrices().find(space);
    if (m == nullptr) throw std::invalid_argument("no colour space " + std::to_string(space));
    return widen(*m);
}

// The row sums are the matrix times (1, 1, 1), which is the XYZ of the space's white.
rgb white_of(const math::matrix4<double>& m) { return math::row_sums(m); }

math::vector3<float> narrow(const rgb& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

rgb widen(const math::vector3<float>& v) { return {v.x, v.y, v.z}; }

}  // namespace

rgb apply(const math::matrix4<double>& m, const rgb& v) { return m * v; }

namespace {

// Linear light to the curve's log2 units. From kInterchangeCut up: log2. From there down to
// -kInterchangeToe: the straight line that meets it with the same slope, so that the cameras'
// own straight toes and their blacks stay straight in the interchange, as in ACEScct. Below
// -kInterchangeToe, where only colours outside AP1 go: a log curve again, leaving the line with
// its slope and spending kInterchangeTail times as many steps on a doubling as the top, so that
// the far negative values of saturated colours take fewer lattice points.
double line_slope() { return 1.0 / (kInterchangeCut * std::log(2.0)); }
// The line's value at -kInterchangeToe, where the lower log curve takes over. The cut lies at
// log2(0.0078125) = -7 and the slope is about 184.7, so the edge is near -7 - 0.0288 * 184.7 =
// -12.32.
double toe_edge() { return std::log2(kInterchangeCut) - (kInterchangeToe + kInterchangeCut) * line_slope(); }

double log_part(double linear) {
    if (linear >= kInterchangeCut) return std::log2(linear);
    if (linear >= -kInterchangeToe) return std::log2(kInterchangeCut) + (linear - kInterchangeCut) * line_slope();
    // At the toe the inner log2 is log2(1) = 0, so the value joins the line. The tail factor
    // cancels in the derivative there, leaving 1 / (cut * ln 2), the line's own slope.
    return toe_edge() -
           kInterchangeTail * std::log2(1 + (-kInterchangeToe - linear) / (kInterchangeTail * kInterchangeCut));
}

// Inverts log_part branch by branch; the thresholds are the same two joins, given in log units.
double linear_part(double log) {
    if (log >= std::log2(kInterchangeCut)) return std::exp2(log);
    if (log >= toe_edge()) return kInterchangeCut + (log - std::log2(kInterchangeCut)) / line_slope();
    return -kInterchangeToe -
           (std::exp2((toe_edge() - log) / kInterchangeTail) - 1) * kInterchangeTail * kInterchangeCut;
}

// The ends of the domain in log units, about -19.53 and 9.13. Linear 0 is about -8.44 there, which
// encodes to 0.387 or lattice position 24.4 of 63. Both are computed at program start, so no
// static initialiser in another source file may call the encode or decode function.
const double kLogLow = log_part(kInterchangeLow);
const double kLogHigh = log_part(kInterchangeHigh);

}  // namespace

// Nothing is clamped: light outside kInterchangeLow to kInterchangeHigh gives values outside [0,
// 1].
double interchange_encode(double linear) { return (log_part(linear) - kLogLow) / (kLogHigh - kLogLow); }

double interchange_decode(double interchange) { return linear_part(interchange * (kLogHigh - kLogLow) + kLogLow); }

math::matrix4<double> bradford_adaptation(const rgb& from, const rgb& to) {
    const math::matrix4<double> cone = widen(colorscience::bradford_matrix);
    const rgb a = cone * from;
    const rgb b = cone * to;
    // The factors act on a colour from right to left: into cone responses, a scale per response,
    // and back to XYZ. White `from` has the responses a, which the scale turns into b, so it comes
    // out as white `to`.
    math::matrix4<double> result = math::matrix4<double>::inverse(cone);
    result *= math::matrix4<double>::diagonal(b.x / a.x, b.y / a.y, b.z / a.z);
    result *= cone;
    return result;
}

math::matrix4<double> gamut_conversion(colorscience::gamut::type from, colorscience::gamut::type to) {
    const math::matrix4<double> source = rgb_to_xyz(from);
    const math::matrix4<double> target = rgb_to_xyz(to);
    // Read from right to left: source RGB to XYZ, white to white, XYZ to target RGB. Source (1, 1,
    // 1) therefore lands on target (1, 1, 1), and greys stay grey.
    math::matrix4<double> result = math::matrix4<double>::inverse(target);
    result *= bradford_adaptation(white_of(source), white_of(target));
    result *= source;
    return result;
}

CameraColour::CameraColour(colorscience::gamma::type curve, colorscience::gamut::type space)
    : decode_(colorscience::gamma::to_linear.find(curve)),
      encode_(colorscience::gamma::from_linear.find(curve)),
      space_(space) {
    // This check has to come before the decode call below, which goes through decode_. An unknown
    // colour space is caught by gamut_conversion, which throws too.
    if (decode_ == nullptr || encode_ == nullptr)
        throw std::invalid_argument("no transfer curve " + std::to_string(curve));
    to_interchange_ = gamut_conversion(space, kInterchangeGamut);
    from_interchange_ = math::matrix4<double>::inverse(to_interchange_);
    black_ = decode({0.0, 0.0, 0.0}).x;
}

rgb CameraColour::decode(const rgb& code) const { return widen(decode_(narrow(code), colorscience::data_range::full)); }

rgb CameraColour::encode(const rgb& linear) const {
    // A channel below the light of code 0, such as a negative one from a saturated colour, is
    // raised to that light before encoding.
    const rgb clamped{std::max(linear.x, black_), std::max(linear.y, black_), std::max(linear.z, black_)};
    return widen(encode_(narrow(clamped), colorscience::data_range::full));
}

rgb CameraColour::encode_as_it_stands(const rgb& linear) const {
    return widen(encode_(narrow(linear), colorscience::data_range::full));
}

rgb CameraColour::to_interchange_primaries(const rgb& linear) const { return apply(to_interchange_, linear); }

rgb CameraColour::to_interchange(const rgb& code) const {
    const rgb aces = to_interchange_primaries(decode(code));
    return {interchange_encode(aces.x), interchange_encode(aces.y), interchange_encode(aces.z)};
}

// The steps of to_interchange undone in reverse order: the log curve, the matrix, then the
// camera's curve.
rgb CameraColour::from_interchange(const rgb& interchange) const {
    const rgb aces{interchange_decode(interchange.x), interchange_decode(interchange.y),
                   interchange_decode(interchange.z)};
    return encode_as_it_stands(apply(from_interchange_, aces));
}

}  // namespace sampledata
