#pragma once
// The white-balance model: a temperature offset in kelvin and a tint offset turned into a 3 x 3
// chromatic adaptation matrix for one colour space. The colour space's white is located by
// Robertson's method, moved by the offsets, kept inside the spectral locus, and a von Kries
// adaptation in Bradford cone space maps the moved white back onto the colour space's own white.
// With both offsets 0 the matrix is the identity.

#include "colour_science/enumerations.h"
#include "maths/matrix4.h"
#include "maths/vector2.h"
#include "maths/vector3.h"

namespace colorscience {

class white_balance_model {
public:
    // A model for the colour space of key, with both offsets 0. A key without an entry in
    // rgb_to_xyz_matrices() (0, 28, anything outside 1..30) gives a model without a colour space:
    // its white is (0, 0, 0) and its matrix the identity.
    explicit white_balance_model(gamut::type key);
    ~white_balance_model() {}

    void set_kelvin(float value) { kelvin = value; }
    void set_tint(float value) { tint = value; }

    // XYZ of the colour space's white: the row sums of its RGB-to-XYZ matrix (Y is 1 to float rounding).
    math::vector3<float> white_point() const { return white; }

    // Whether the key names a colour space of the tables.
    bool has_colour_space() const;

    // The chromaticity that the matrix maps onto the white: the white moved by the offsets and,
    // when that leaves the spectral locus, pulled back to 0.05 inside it. Only meaningful for a
    // model with a colour space.
    math::vector2<float> target_chromaticity() const;

    // The adaptation matrix B^-1 diag(W / C) B that maps the XYZ of the target chromaticity at
    // luminance 1 onto the white. Changes nothing in the model.
    math::matrix4<float> white_balance_matrix() const;

private:
    math::vector3<float> white;
    gamut::type gamut;
    float kelvin;
    float tint;
};

}  // namespace colorscience
