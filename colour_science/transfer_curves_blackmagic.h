/*
 * Converts camera code values to linear light and back, with a straight line near black and a
 * logarithm above it. Six of the curves differ only in their constants, so they share two function
 * templates, and a macro produces their public three-channel functions. The other two have
 * formulas of their own and a different code domain, in which it is the full-range signal that
 * gets the range step. In either domain the step comes before a decoder's formula and after an
 * encoder's.
 */
#pragma once
// Blackmagic camera curves: the film curves of several camera models (keys 11, 16, 23, 25, 26,
// 27) over code values, Blackmagic Film Generation 5 (key 28) and DaVinci Intermediate (key 30)
// over legal-normalised code values.

#include <cmath>

#include "colour_science/transfer_curve_conventions.h"

namespace colorscience::gamma {

namespace formula {

// The film curves share one shape: a linear toe below `toe_code` and a logarithm above it.
struct film_curve {
    // Must equal 0.005 * toe_slope + toe_offset, because the encoder branches at linear 0.005
    // instead of reading this field. For bmpcc4k_filmv4_iso400 that is 0.01851 + 0.125 = 0.14351.
    double toe_code;     // T: the decoder's branch point
    // The code at which the power is 10^0 = 1, so it decodes to 1 - linear_bias.
    double log_offset;   // D
    double log_scale;    // C
    double linear_bias;  // B
    // The code of linear 0, since the toe is a line through this point.
    double toe_offset;   // F
    double toe_slope;    // E
};

inline constexpr film_curve bmpcc4k_filmv4_iso400{
    0.143510262521653, 0.615261216203517, 0.335896684641915, 0.0344046482212052, 0.125, 3.70205250433063};
inline constexpr film_curve bmpcc4k_filmv4_iso800{
    0.145484191694285, 0.597641327857533, 0.30272704242297, 0.0270912550539812, 0.125, 4.09683833885696};
inline constexpr film_curve ursamp_filmv4_iso800{
    0.144978841437307, 0.601773613297416, 0.310321736831099, 0.0287284367422615, 0.125, 3.99576828746149};
inline constexpr film_curve bmcc4k_filmv4_iso400{0.107678128890664, 0.731168630226715, 0.581674826764762,
                                                 0.079744514631212, 0.0927734375,      2.98093827813281};
inline constexpr film_curve bmpcc6k_filmv4_iso400{0.1452281233459,  0.5997060741822, 0.306508298791,
                                                  0.02790341386259, 0.125,           4.045624669172};
inline constexpr film_curve bmcc_filmv1_iso800{0.114140463508968,  0.638262904668909,  0.367610556114014,
                                               0.0325184942792859, 0.0928641251221896, 4.25526767735575};

// Taking the curve by reference as a template argument makes each instance a plain function of one
// double, the shape decode_channels needs for its formula parameter. The argument must be an
// object with static storage, which the constants above are.
template <const film_curve& k>
inline double film_to_linear(double v) {
    if (v > k.toe_code) return std::pow(10.0, (v - k.log_offset) / k.log_scale) - k.linear_bias;
    return (v - k.toe_offset) / k.toe_slope;
}

template <const film_curve& k>
inline double linear_to_film(double x) {
    // This limit is common to all six curves; a curve with another branch point would need its own
    // field here and a matching toe_code.
    if (x > 0.005) return std::log10(x + k.linear_bias) * k.log_scale + k.log_offset;
    return x * k.toe_slope + k.toe_offset;
}

// The threshold is the encoder's line at its own limit: 0.005 * 8.28360593 + 0.09246575 =
// 0.13388378. Changing either constant of the line moves it.
inline double bmd_filmgen5_to_linear(double v) {
    if (v > 0.13388378308666996) return std::exp((v - 0.530013339229194) / 0.0869287606549122) - 0.00549407243225781;
    return (v - 0.0924657534246575) / 8.28360593240249;
}

inline double linear_to_bmd_filmgen5(double x) {
    if (x > 0.005) return std::log(x + 0.00549407243225781) * 0.0869287606549122 + 0.530013339229194;
    return x * 8.28360593240249 + 0.0924657534246575;
}

// The line passes through the origin, so code 0 is linear 0 and negative codes decode to negative
// light. The encoder's limit maps to the same point: 0.00262409 * 10.44426855 = 0.0274067.
inline double davinci_intermediate_to_linear(double v) {
    if (v > 0.02740668) return std::exp2(v / 0.07329248 - 7) - 0.0075;
    return v / 10.44426855;
}

inline double linear_to_davinci_intermediate(double x) {
    // Linear 1 gives (log2(1.0075) + 7) * 0.07329248, about 0.5138.
    if (x > 0.00262409) return (std::log2(x + 0.0075) + 7) * 0.07329248;
    return x * 10.44426855;
}

}  // namespace formula

// The argument serves both as the constant's name inside formula and as the stem of the two
// function names, so those must stay identical. A new film curve needs its constant above and one
// more line below.
#define HV_FILM_CURVE_PAIR(name)                                                                            \
    template <typename T>                                                                                   \
    inline math::vector3<T> name##_to_linear(const math::vector3<T>& c, data_range::type range) {           \
        return decode_channels<curve_domain::code_value, formula::film_to_linear<formula::name>>(c, range); \
    }                                                                                                       \
    template <typename T>                                                                                   \
    inline math::vector3<T> linear_to_##name(const math::vector3<T>& c, data_range::type range) {           \
        return encode_channels<curve_domain::code_value, formula::linear_to_film<formula::name>>(c, range); \
    }

HV_FILM_CURVE_PAIR(bmpcc4k_filmv4_iso400)
HV_FILM_CURVE_PAIR(bmpcc4k_filmv4_iso800)
HV_FILM_CURVE_PAIR(ursamp_filmv4_iso800)
HV_FILM_CURVE_PAIR(bmcc4k_filmv4_iso400)
HV_FILM_CURVE_PAIR(bmpcc6k_filmv4_iso400)
HV_FILM_CURVE_PAIR(bmcc_filmv1_iso800)

#undef HV_FILM_CURVE_PAIR

template <typename T>
inline math::vector3<T> bmd_filmgen5_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::legal_normalised, formula::bmd_filmgen5_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_bmd_filmgen5(const math::vector3<T>& c, data_range::type range) {
    return encode_channels<curve_domain::legal_normalised, formula::linear_to_bmd_filmgen5>(c, range);
}

template <typename T>
inline math::vector3<T> davinci_intermediate_to_linear(const math::vector3<T>& c, data_range::type range) {
    return decode_channels<curve_domain::legal_normalised, formula::davinci_intermediate_to_linear>(c, range);
}
template <typename T>
inline math::vector3<T> linear_to_davinci_intermediate(const math::vector3<T>& c, data_range::type range) {
    // Linear 0 leaves the formula as 0, and a full-range signal then stores it as 64/1023, about
    // 0.0626.
    return encode_channels<curve_domain::legal_normalised, formula::linear_to_davinci_intermediate>(c, range);
}

}  // namespace colorscience::gamma
