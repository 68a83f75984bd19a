#pragma once
// The three integer keys that camera profile packs store and the kernels receive:
// transfer curve, colour space and code-value range. Files and kernels carry the numbers.

#include <cstdint>

namespace colorscience {

namespace gamma {
using type = std::int32_t;  // transfer-curve key: 1..13 and 16..37 name a curve pair
}

namespace gamut {
using type = std::int32_t;           // colour-space key: 1..27, 29 and 30 name a colour space
inline constexpr type rec709 = 12;   // ITU-R BT.709 primaries, D65
inline constexpr type rec2020 = 15;  // ITU-R BT.2020 primaries, D65 (keys 7 and 11 are the same)
}  // namespace gamut

namespace data_range {
using type = std::int32_t;
inline constexpr type full = 0;         // code value = 10-bit code / 1023
inline constexpr type legal = 1;        // code values 64..940 of 1023
inline constexpr type unspecified = 2;  // a pack that gives no range, a side without a pack
}  // namespace data_range

}  // namespace colorscience
