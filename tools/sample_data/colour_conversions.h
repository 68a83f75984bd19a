#pragma once
// The colour conversions the sample data is computed with, all from the system's own colour
// tables and transfer curves:
//  - a camera's full-range code values to and from its linear RGB (its transfer curve),
//  - the camera's linear RGB to and from the interchange space that every pack's forward and
//    reverse LUTs share: ACES AP1 primaries with ACES white, encoded with ACEScct and stretched
//    over the cube's domain,
//  - the camera's linear RGB to linear Rec.709 for the view LUTs.
// White points are adapted with the Bradford transform.

#include "colour_science/enumerations.h"
#include "colour_science/transfer_curve_conventions.h"
#include "maths/matrix4.h"
#include "maths/vector3.h"

namespace sampledata {

// The interchange space of the forward and reverse LUTs: ACEScct on its own primaries. AP1 hugs
// the cameras' colour spaces far closer than AP0 does; through AP0 a camera channel is the small
// difference of large interchange values, which bends so much between the reverse cube's lattice
// points that colours well inside both cameras came out off by more than 1/64.
inline constexpr colorscience::gamma::type kInterchangeCurve = 18;  // ACEScct
inline constexpr colorscience::gamut::type kInterchangeGamut = 14;  // ACES AP1

// The ACEScct values that the cube's domain [0, 1] spans. ACEScct's own 0 to 1 holds linear light
// from -0.0069 to 222.9 only; the cameras' code values reach about 470 (LogC4 at code 1), and
// their code 0 and saturated colours lie below linear 0. The stretched domain holds linear -0.021
// to 521; stretching it further coarsens the lattice more than it gains.
inline constexpr double kInterchangeLow = -0.15;
inline constexpr double kInterchangeHigh = 1.07;

using rgb = math::vector3<double>;

// The Bradford adaptation from white `from` to white `to` (XYZ), in double precision.
math::matrix4<double> bradford_adaptation(const rgb& from, const rgb& to);

// A colour space's linear RGB to another's, through XYZ with white adaptation.
math::matrix4<double> gamut_conversion(colorscience::gamut::type from, colorscience::gamut::type to);

rgb apply(const math::matrix4<double>& m, const rgb& v);

// One camera: its curve and colour space. Throws std::invalid_argument for a key without a curve
// or a colour space.
class CameraColour {
public:
    CameraColour(colorscience::gamma::type curve, colorscience::gamut::type space);

    rgb decode(const rgb& code) const;   // full-range code values to linear camera RGB
    rgb encode(const rgb& linear) const; // linear camera RGB to code values (clamped to the curve's black)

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
