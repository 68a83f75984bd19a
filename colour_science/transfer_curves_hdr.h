#pragma once
// The HDR curves: HLG (key 24, scene light 0 to 12) and SMPTE ST 2084 with the BT.2100 PQ
// reference OOTF (key 31), each also scaled to the BT.2408 reference levels (keys 32 and 33),
// where linear 0.18 sits at code 0.38. HLG works over code values; the ST 2084 curves ignore the
// range argument.

#include <algorithm>
#include <cmath>

#include "colour_science/hlg_constants.h"
#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

inline constexpr double hlg2408_scale = 3.208888888888889;
inline constexpr double st2084_2408_scale = 3.10152947601014;

// Below code 0.5 a mirrored square, so negative codes decode to negative light.
inline double hlg2100_to_linear(double v) {
    if (v < 0.5) {
        const double y = (2 * v) * (2 * v);
        return v < 0 ? -y : y;
    }
    return std::exp((v - hlg_c) / hlg_a) + hlg_b;
}

inline double linear_to_hlg2100(double x) {
    if (x <= 1) {
        const double y = 0.5 * std::sqrt(std::fabs(x));
        return x < 0 ? -y : y;
    }
    return hlg_a * std::log(x - hlg_b) + hlg_c;
}

inline double hlg2408_to_linear(double v) { return hlg2100_to_linear(v) / hlg2408_scale; }
inline double linear_to_hlg2408(double x) { return linear_to_hlg2100(x * hlg2408_scale); }

// ST 2084 constants: m1 = 0.1593017578125, m2 = 78.84375, c1, c2, c3.
inline constexpr double pq_m1 = 0.1593017578125;
inline constexpr double pq_m2 = 78.84375;
inline constexpr double pq_c1 = 0.8359375;
inline constexpr double pq_c2 = 18.8515625;
inline constexpr double pq_c3 = 18.6875;

// The ST 2084 EOTF, then the inverse of the BT.2100 PQ reference OOTF (a gamma 2.4 display of
// peak 100 cd/m2 on the BT.709 camera curve with the 59.5208 scale). Scene light 1 is the OOTF's
// reference level; every negative code decodes to 0.
inline double st2084_to_linear(double v) {
    double p = std::pow(std::fabs(v), 0.012683313515655966);  // 1 / m2
    if (v < 0) p = -p;
    const double display = std::pow(std::max(0.0, p - pq_c1) / (pq_c2 - pq_c3 * p), 6.277394636015326);  // 1 / m1
    const double w = std::pow(100 * display, 0.4166666666666667);
    const double e = w > 0.080994816 ? std::pow((w + 0.099) / 1.099, 2.2222222222222223) / 59.5208 : w / 267.84;
    return 100 * e;
}

inline double linear_to_st2084(double x) {
    const double e = x / 100;
    const double camera = e > 0.0003024 ? std::pow(59.5208 * e, 0.45) * 1.099 - 0.099 : 267.84 * std::max(0.0, e);
    const double display = std::pow(camera, 2.4) / 100;
    double y = std::pow(std::fabs(display), pq_m1);
    if (display < 0) y = -y;
    return std::pow((pq_c1 + pq_c2 * y) / (1 + pq_c3 * y), pq_m2);
}

inline double st2084_2408_to_linear(double v) { return st2084_to_linear(v) / st2084_2408_scale; }
inline double linear_to_st2084_2408(double x) { return linear_to_st2084(x * st2084_2408_scale); }

}  // namespace formula

template <typename T>
inline math::vector3<T> hlg2100_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::hlg2100_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_hlg2100(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_hlg2100>(c, range);
}

template <typename T>
inline math::vector3<T> hlg2408_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::code_value, formula::hlg2408_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_hlg2408(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::code_value, formula::linear_to_hlg2408>(c, range);
}

template <typename T>
inline math::vector3<T> st2084_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::none, formula::st2084_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_ST2084(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::none, formula::linear_to_st2084>(c, range);
}

template <typename T>
inline math::vector3<T> st2084_2408_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::none, formula::st2084_2408_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_ST2084_2408(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::none, formula::linear_to_st2084_2408>(c, range);
}

}  // namespace colorscience::gamma
