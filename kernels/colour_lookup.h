#pragma once
// Looking up the colour tables and transfer curves that a dispatch names by key. A key that a
// table lacks refuses the dispatch (the keys come from camera packs, so unknown ones can reach
// a kernel).

#include <string>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "kernels/kernel_support.h"
#include "maths/matrix4.h"

namespace hvk {

inline const math::matrix4<float>& rgb_to_xyz(int32_t gamut) {
    const auto* m = colorscience::rgb_to_xyz_matrices().find(gamut);
    if (!m) throw Refusal("no colour space with key " + std::to_string(gamut));
    return *m;
}

inline const math::matrix4<float>& xyz_to_rgb(int32_t gamut) {
    const auto* m = colorscience::xyz_to_rgb_matrices().find(gamut);
    if (!m) throw Refusal("no colour space with key " + std::to_string(gamut));
    return *m;
}

inline colorscience::gamma::curve_function decoder(int32_t transfer) {
    const auto f = colorscience::gamma::to_linear.find(transfer);
    if (!f) throw Refusal("no transfer curve with key " + std::to_string(transfer));
    return f;
}

inline colorscience::gamma::curve_function encoder(int32_t transfer) {
    const auto f = colorscience::gamma::from_linear.find(transfer);
    if (!f) throw Refusal("no transfer curve with key " + std::to_string(transfer));
    return f;
}

inline math::matrix4<float> to_matrix4(const Matrix& m) {
    math::matrix4<float> out;
    for (int i = 0; i < 16; ++i) out.m[i] = m.m[i];
    return out;
}

// The host's and the kernels' signals are full-range code values (the code divided by 1023).
inline constexpr colorscience::data_range::type kSignalRange = colorscience::data_range::full;

}  // namespace hvk
