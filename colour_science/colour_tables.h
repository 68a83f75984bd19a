#pragma once
// The read-only colour tables: primaries and normalised primary matrices per colour-space key,
// the Bradford cone-response matrices, Robertson's isotemperature table and the CIE 1931
// spectral locus.
//
// Every table is complete before main runs and is never written afterwards, so any thread may
// read them without a lock. A lookup by key is a pure find: a key the table lacks gives nullptr
// and leaves the table as it was. The constant tables are constant-initialised; the two matrix
// tables are built on first use (also forced during static initialisation), so static
// initialisers in other files may read any of them.

#include "colour_science/enumerations.h"
#include "maths/matrix4.h"
#include "maths/vector2.h"

#include <array>
#include <cstddef>

namespace colorscience {

// One colour space's CIE 1931 (x, y) chromaticities.
struct primaries {
    math::vector2<float> red;
    math::vector2<float> green;
    math::vector2<float> blue;
    math::vector2<float> white;
};

// Number of colour spaces: keys 1 to 27, 29 and 30.
inline constexpr std::size_t gamut_count = 29;

// A fixed table from colour-space key to value. It offers no way to add or change an entry.
template <typename V>
class gamut_table {
public:
    struct entry {
        gamut::type key;
        V value;
    };

    constexpr explicit gamut_table(const std::array<entry, gamut_count>& entries) : entries_(entries) {}

    // The value stored for key, or nullptr when the table has no entry for it.
    constexpr const V* find(gamut::type key) const {
        for (const entry& e : entries_)
            if (e.key == key) return &e.value;
        return nullptr;
    }
    constexpr bool contains(gamut::type key) const { return find(key) != nullptr; }
    static constexpr std::size_t size() { return gamut_count; }
    constexpr auto begin() const { return entries_.begin(); }
    constexpr auto end() const { return entries_.end(); }

private:
    std::array<entry, gamut_count> entries_;
};

// Chromaticities of every colour space, by key.
extern const gamut_table<primaries> gamut_primaries;

// Normalised primary matrix (RGB to XYZ, row 1 the luminance row) of every colour space, by key.
const gamut_table<math::matrix4<float>>& rgb_to_xyz_matrices();

// The inverse of each matrix of rgb_to_xyz_matrices(), by key.
const gamut_table<math::matrix4<float>>& xyz_to_rgb_matrices();

// The Bradford cone-response matrix (XYZ to rho, gamma, beta) and its published inverse.
extern const math::matrix4<float> bradford_matrix;
extern const math::matrix4<float> bradford_inverse_matrix;

// A Bradford chromatic adaptation (bradford_inverse x diag(cone response ratio) x bradford, on XYZ
// column vectors) to the ACES white (X, Y, Z) = (0.952646, 1, 1.008825), and the adaptation back.
struct bradford_adaptation {
    math::matrix4<float> to_aces_white;
    math::matrix4<float> from_aces_white;
};

// From the white of colour space 18, (0.9485627, 1, 1.0771558).
extern const bradford_adaptation bradford_to_aces_white_from_gamut_18_white;
// From D65, (0.95047, 1, 1.08883).
extern const bradford_adaptation bradford_to_aces_white_from_d65;
// From the white of colour space 9, (0.95262, 1, 1.00858).
extern const bradford_adaptation bradford_to_aces_white_from_gamut_9_white;

// Pi, rounded to single precision.
inline constexpr float pi = 3.14159265358979323846f;

// One row of Robertson's table: reciprocal temperature in mired (1,000,000 / K), the CIE 1960
// (u, v) point on the Planckian locus, and the slope t of the isotemperature line through it.
struct robertson_row {
    double mired;
    double u;
    double v;
    double t;
};

// Robertson's isotemperature table, rows r0 to r30: mired 0 to 100 in steps of 10, then 125 to
// 600 in steps of 25.
extern const std::array<robertson_row, 31> robertson_table;

// CIE 1931 2-degree spectral locus (x, y), 360 to 700 nm in 5 nm steps. An open polyline: the
// line of purples from 700 nm back to 360 nm is not part of it.
extern const std::array<math::vector2<float>, 69> spectral_locus;

}  // namespace colorscience
