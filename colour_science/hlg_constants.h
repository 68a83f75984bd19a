#pragma once
// The HLG constants a, b, c of ITU-R BT.2100.

namespace colorscience {

inline constexpr double hlg_a = 0.17883277;
inline constexpr double hlg_b = 0.28466892;
inline constexpr double hlg_c = 0.55991073;

}  // namespace colorscience
