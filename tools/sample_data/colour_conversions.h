#pragma once
// The colour conversions the sample data is computed with, all from the system's own colour
// tables and transfer curves:
//  - a camera's full-range code values to and from its linear RGB (its transfer curve),
//  - the camera's linear RGB to and from the interchange space that every pack's forward and
//    reverse LUTs share: ACES AP1 encoded with a log curve over the cube's domain,
//  - the camera's linear RGB to linear Rec.709 for the view LUTs.
// White points are adapted with the Bradford transform.

#include "colour_science/enumerations.h"
#include "colour_science/transfer_curve_conventions.h"
#include "maths/matrix4.h"
#include "maths/vector3.h"

namespace sampledata {

// The interchange space of the forward and reverse LUTs: linear light on the ACES AP1 primaries
// with the ACES white, encoded per channel with a log curve that has ACEScct's straight toe and
// runs on below it with a second log curve (interchange_encode), over a domain that holds every colour any sample
// camera encodes within its code range: each camera's whole 64-point cube, from the imaginary colours of the widest
// gamuts (an AP1 channel down to -80.5) and the darkest black (Canon Log 3 code 0, -0.074) to the brightest code value
// (LogC4, 550 on an AP1 channel). So every colour with non-negative ACES 2065-1 values passes without clamping. AP1
// hugs the cameras' colour spaces closely: on wider primaries (AP0, a camera's own wide gamut) a camera channel is the
// small difference of large interchange values, which bends too much between the reverse cube's lattice points. Colours
// outside AP1 have a negative channel, which the curve's lower tail holds. The keys name the primaries and the nearest
// published log encoding; the pack's target fields carry them.
inline constexpr colorscience::gamma::type kInterchangeCurve = 18;  // ACEScct
inline constexpr colorscience::gamut::type kInterchangeGamut = 14;  // ACES AP1

// The linear light that the cube's domain [0, 1] spans.
inline constexpr double kInterchangeLow = -85.0;
inline constexpr double kInterchangeHigh = 560.0;
// The curve (interchange_encode) is log2 from linear kInterchangeCut up and the straight line that
// meets it below, down to -kInterchangeToe: ACEScct's own cut and toe, which hold the cameras'
// blacks and straight toes on a straight line and so leave greys and shadows exact between
// lattice points. Below the toe, where only colours outside AP1 go, a log curve that leaves the
// line with its slope and spends kInterchangeTail times as many lattice steps on a doubling as the
// top does runs on to kInterchangeLow. Of the 64 lattice points, 25 lie below linear 0, 16 of them
// beyond the toe.
inline constexpr double kInterchangeCut = 0.0078125;
inline constexpr double kInterchangeToe = 0.021;
inline constexpr double kInterchangeTail = 0.5;

using rgb = math::vector3<double>;

// The Bradford adaptation from white `from` to white `to` (XYZ), in double precision.
math::matrix4<double> bradford_adaptation(const rgb& from, const rgb& to);

// A colour space's linear RGB to another's, through XYZ with white adaptation.
math::matrix4<double> gamut_conversion(colorscience::gamut::type from, colorscience::gamut::type to);

rgb apply(const math::matrix4<double>& m, const rgb& v);

// Linear light on the interchange primaries to interchange values in the cube's domain [0, 1],
// and back.
double interchange_encode(double linear);
double interchange_decode(double interchange);

// One camera: its curve and colour space. Throws std::invalid_argument for a key without a curve
// or a colour space.
class CameraColour {
public:
    CameraColour(colorscience::gamma::type curve, colorscience::gamut::type space);

    rgb decode(const rgb& code) const;    // full-range code values to linear camera RGB
    rgb encode(const rgb& linear) const;  // linear camera RGB to code values (clamped to the curve's black)
    rgb encode_as_it_stands(const rgb& linear) const;  // the same, also below the curve's black
    // Linear camera RGB to linear light on the interchange primaries, and that matrix.
    rgb to_interchange_primaries(const rgb& linear) const;
    const math::matrix4<double>& interchange_matrix() const { return to_interchange_; }

    // Code values to interchange values and back. The way back encodes with the camera's curve
    // as it stands, also below its black, so that neighbouring lattice points of the reverse
    // cube stay on one smooth function; a curve that is not defined below its black holds its
    // own lowest code there.
    rgb to_interchange(const rgb& code) const;
    rgb from_interchange(const rgb& interchange) const;

    colorscience::gamut::type space() const { return space_; }

private:
    colorscience::gamma::curve_function decode_;
    colorscience::gamma::curve_function encode_;
    colorscience::gamut::type space_;
    double black_;  // linear value of code value 0
    math::matrix4<double> to_interchange_;
    math::matrix4<double> from_interchange_;
};

}  // namespace sampledata
