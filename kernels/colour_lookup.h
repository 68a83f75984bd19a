#pragma once
// Looking up the colour tables and transfer curves that a dispatch names by key. A key that a
// table lacks refuses the dispatch (the keys come from camera packs, so unknown ones can reach
// a kernel). Curves come as the shared tables of curve_table.h, built from the curve functions.

#include <string>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"
#include "kernels/curve_table.h"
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

// The host's and the kernels' signals are full-range code values (the code divided by 1023).
inline constexpr colorscience::data_range::type kSignalRange = colorscience::data_range::full;

// The process's table of a transfer curve over the kernels' signal range (see curve_table.h).
inline const CurveTable& decoder(int32_t transfer) {
    const CurveTable* t = CurveTable::decoder(transfer, kSignalRange);
    if (!t) throw Refusal("no transfer curve with key " + std::to_string(transfer));
    return *t;
}

inline const CurveTable& encoder(int32_t transfer) {
    const CurveTable* t = CurveTable::encoder(transfer, kSignalRange);
    if (!t) throw Refusal("no transfer curve with key " + std::to_string(transfer));
    return *t;
}

inline math::matrix4<float> to_matrix4(const Matrix& m) {
    math::matrix4<float> out;
    for (int i = 0; i < 16; ++i) out.m[i] = m.m[i];
    return out;
}

}  // namespace hvk
