#pragma once
// The per-frame colour matrices of the kernel chain, all in single precision with products taken
// left to right (a product A x B applies B first). B is the Bradford cone-response matrix; for a
// colour matrix M, W(M) is the XYZ white its RGB (1, 1, 1) maps to; D(Wa, Wb) adapts white Wa to
// white Wb in cone space.

#include "maths/matrix4.h"
#include "maths/vector3.h"

namespace chain {

// The diagonal matrix with LMS(Wb)[i] / LMS(Wa)[i], LMS(W) = B x W.
math::matrix4<float> WhiteAdaptation(const math::vector3<float>& from, const math::vector3<float>& to);

// Colour-space conversion only: target xyz_to_rgb x B^-1 x D(Ws, Wt) x B, from the source
// camera's XYZ into the target camera's RGB.
math::matrix4<float> ColorSpaceConversion(const math::matrix4<float>& sourceRgbToXyz,
                                          const math::matrix4<float>& targetRgbToXyz,
                                          const math::matrix4<float>& targetXyzToRgb);

// False colour: B^-1 x D(Wk, Wp) x B x K, camera RGB to XYZ adapted to the white of the project
// gamut `projectRgbToXyz`.
math::matrix4<float> FalseColorAdaptation(const math::matrix4<float>& cameraRgbToXyz,
                                          const math::matrix4<float>& projectRgbToXyz);

// Output transform: B^-1 x D(Wk, W15) x B, the camera's XYZ adapted to the white of Rec.2020.
math::matrix4<float> OutputAdaptation(const math::matrix4<float>& cameraRgbToXyz);

// The RGB-to-XYZ matrix of a colour-space key from the colour tables; identity for a key the
// tables lack (never expected: the chain asks only for 12 and 15).
const math::matrix4<float>& GamutRgbToXyz(int gamut);

}  // namespace chain
