#pragma once
// The one closeness test of the grading values: a is within 0.001 of b when
// b - 0.001 < a < b + 0.001, both strict, in double precision. A difference of exactly 0.001 is
// a difference, and a NaN on either side never compares close.

namespace value_holders {

inline constexpr double kTolerance = 0.001;

inline bool WithinTolerance(double a, double b) { return a > b - kTolerance && a < b + kTolerance; }

// Strictly inside the open interval (low, high); false for NaN.
inline bool StrictlyBetween(double value, double low, double high) { return value > low && value < high; }

}  // namespace value_holders
