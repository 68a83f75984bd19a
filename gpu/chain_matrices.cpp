/*
 * Builds the frame's colour matrices from RGB-to-XYZ matrices. The public builders take each white
 * as row sums, since M x (1, 1, 1) adds up every row of M, and pass both whites to ConeAdaptation,
 * which sets the WhiteAdaptation diagonal between the Bradford matrix and its inverse.
 */
#include "gpu/chain_matrices.h"

#include "colour_science/colour_tables.h"

namespace chain {

namespace {

// m x B^-1 x D(from, to) x B, multiplied in that order.
math::matrix4<float> ConeAdaptation(math::matrix4<float> m, const math::vector3<float>& from,
                                    const math::vector3<float>& to) {
    // Each product is appended on the right, so a vector meets B first and the incoming m last;
    // reordering these lines changes the result.
    m *= colorscience::bradford_inverse_matrix;
    m *= WhiteAdaptation(from, to);
    m *= colorscience::bradford_matrix;
    return m;
}

const math::matrix4<float> kIdentity = math::matrix4<float>::identity();

}  // namespace

math::matrix4<float> WhiteAdaptation(const math::vector3<float>& from, const math::vector3<float>& to) {
    const math::vector3<float> a = colorscience::bradford_matrix * from;
    const math::vector3<float> b = colorscience::bradford_matrix * to;
    // Cone values a = (0.5, 1, 1) and b = (1, 1, 1) give the diagonal (2, 1, 1). No component of a
    // may be zero.
    return math::matrix4<float>::diagonal(b.x / a.x, b.y / a.y, b.z / a.z);
}

math::matrix4<float> ColorSpaceConversion(const math::matrix4<float>& sourceRgbToXyz,
                                          const math::matrix4<float>& targetRgbToXyz,
                                          const math::matrix4<float>& targetXyzToRgb) {
    return ConeAdaptation(targetXyzToRgb, math::row_sums(sourceRgbToXyz), math::row_sums(targetRgbToXyz));
}

math::matrix4<float> FalseColorAdaptation(const math::matrix4<float>& cameraRgbToXyz,
                                          const math::matrix4<float>& projectRgbToXyz) {
    math::matrix4<float> m = ConeAdaptation(kIdentity, math::row_sums(cameraRgbToXyz), math::row_sums(projectRgbToXyz));
    m *= cameraRgbToXyz;
    return m;
}

math::matrix4<float> OutputAdaptation(const math::matrix4<float>& cameraRgbToXyz) {
    return ConeAdaptation(kIdentity, math::row_sums(cameraRgbToXyz), math::row_sums(GamutRgbToXyz(15)));
}

const math::matrix4<float>& GamutRgbToXyz(int gamut) {
    const math::matrix4<float>* m = colorscience::rgb_to_xyz_matrices().find(gamut);
    // The result is a reference, so the fallback must be an object that outlives the call.
    return m ? *m : kIdentity;
}

}  // namespace chain
