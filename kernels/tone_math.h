#pragma once
// Small numeric pieces of the tone kernels.

#include <cmath>

namespace hvk {

// |v|^p with v's sign, so curves keep negative values alive and symmetric.
inline float signed_pow(float v, float p) {
    const float m = std::pow(std::fabs(v), p);
    return v < 0.0f ? -m : m;
}

// A parameter block of three floats.
struct FloatTriple {
    float a, b, c;
};

}  // namespace hvk
