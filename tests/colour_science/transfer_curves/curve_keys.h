/*
 * Gives the curve tests one table to loop over and two helpers that reduce a curve to a function
 * of a single number. A test walks the table, passes each key with a range to the helpers, and can
 * use the domain column to pick the relation it expects between ranges. The helpers look the key
 * up in the library's maps on every call and keep no state.
 */
#pragma once
// Every transfer-curve key with a curve, and the domain its range step reaches.

#include <array>

#include "colour_science/transfer_curves.h"

namespace curve_tests {

using colorscience::gamma::curve_domain;

// The domain is the tests' own expectation, written by hand instead of asked from the library, so
// a curve that changes its range step shows up as a failure. The name only labels failure
// messages.
struct curve_key {
    colorscience::gamma::type key;
    const char* name;
    curve_domain domain;
};

// Keys run from 1 to 37 without 14 and 15, which makes 35 rows. The maps' sizes are compared with
// this count, so a new curve needs a row here and a higher count; a count above the number of rows
// would append zeroed entries with a null name.
inline constexpr std::array<curve_key, 35> all_curve_keys{{
    {1, "S-Log2", curve_domain::legal_normalised},
    {2, "S-Log3", curve_domain::code_value},
    {3, "Log3G10", curve_domain::code_value},
    {4, "LogC", curve_domain::code_value},
    {5, "V-Log", curve_domain::code_value},
    {6, "V-Log", curve_domain::code_value},
    {7, "F-Log", curve_domain::code_value},
    {8, "D-Log", curve_domain::code_value},
    {9, "Canon Log 2", curve_domain::legal_normalised},
    {10, "Canon Log 3", curve_domain::legal_normalised},
    {11, "bmpcc4k film v4 ISO 400", curve_domain::code_value},
    {12, "N-Log", curve_domain::code_value},
    {13, "sRGB", curve_domain::code_value},
    {16, "bmpcc4k film v4 ISO 800", curve_domain::code_value},
    {17, "Rec.709", curve_domain::code_value},
    {18, "ACEScct", curve_domain::code_value},
    {19, "ACEScc", curve_domain::code_value},
    {20, "Cineon", curve_domain::code_value},
    {21, "Canon Log", curve_domain::legal_normalised},
    {22, "Protune", curve_domain::code_value},
    {23, "ursamp film v4 ISO 800", curve_domain::code_value},
    {24, "HLG", curve_domain::code_value},
    {25, "bmcc4k film v4 ISO 400", curve_domain::code_value},
    {26, "bmpcc6k film v4 ISO 400", curve_domain::code_value},
    {27, "bmcc film v1 ISO 800", curve_domain::code_value},
    {28, "Blackmagic Film Gen 5", curve_domain::legal_normalised},
    {29, "Filmic LogV3", curve_domain::code_value},
    {30, "DaVinci Intermediate", curve_domain::legal_normalised},
    {31, "ST 2084", curve_domain::none},
    {32, "HLG BT.2408", curve_domain::code_value},
    {33, "ST 2084 BT.2408", curve_domain::none},
    {34, "F-Log2", curve_domain::code_value},
    {35, "Apple Log", curve_domain::code_value},
    {36, "LogC4", curve_domain::code_value},
    {37, "D-Log M", curve_domain::code_value},
}};

inline constexpr colorscience::data_range::type all_ranges[] = {
    colorscience::data_range::full, colorscience::data_range::legal, colorscience::data_range::unspecified};

// Applies the key's curve to a grey triple and returns its first channel.
inline float decode(colorscience::gamma::type key, float v, colorscience::data_range::type range) {
    // The key must have a curve, because find gives null for any other and the result is called at
    // once.
    return colorscience::gamma::to_linear.find(key)({v, v, v}, range).x;
}
inline float encode(colorscience::gamma::type key, float x, colorscience::data_range::type range) {
    return colorscience::gamma::from_linear.find(key)({x, x, x}, range).x;
}

}  // namespace curve_tests
