#pragma once
// The lattice cell of one input of a cube of points per axis, as the render's LUT kernels find
// it: the lower lattice index k and the fraction f towards the next one, the input clamped to the
// cube (NaN to 0) and the top point falling into the last cell.

#include <cstddef>

namespace sampledata {

inline void lattice_cell(float v, std::size_t points, std::size_t& k, float& f) {
    const float top = float(points - 1);
    float x = v * top;
    x = x > 0.0f ? x : 0.0f;
    x = x < top ? x : top;
    k = static_cast<std::size_t>(x);
    if (k >= points - 1) k = points - 2;
    f = x - float(k);
}

}  // namespace sampledata
