#include "tools/sample_data/colour_conversions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "colour_science/colour_tables.h"
#include "colour_science/transfer_curves.h"

namespace sampledata {

namespace {

math::matrix4<double> widen(const math::matrix4<float>& m) {
    math::matrix4<double> wide{};
    for (int i = 0; i < 16; ++i) wide.m[i] = m.m[i];
    return wide;
}

math::matrix4<double> rgb_to_xyz(colorscience::gamut::type space) {
    const math::matrix4<float>* m = colorscience::rgb_to_xyz_matrices().find(space);
    if (m == nullptr) throw std::invalid_argument("no colour space " + std::to_string(space));
    return widen(*m);
}

rgb white_of(const math::matrix4<double>& m) { return math::row_sums(m); }

math::vector3<float> narrow(const rgb& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

rgb widen(const math::vector3<float>& v) { return {v.x, v.y, v.z}; }

}  // namespace

rgb apply(const math::matrix4<double>& m, const rgb& v) { return m * v; }

math::matrix4<double> bradford_adaptation(const rgb& from, const rgb& to) {
    const math::matrix4<double> cone = widen(colorscience::bradford_matrix);
    const rgb a = cone * from;
    const rgb b = cone * to;
    math::matrix4<double> result = math::matrix4<double>::inverse(cone);
    result *= math::matrix4<double>::diagonal(b.x / a.x, b.y / a.y, b.z / a.z);
    result *= cone;
    return result;
}

math::matrix4<double> gamut_conversion(colorscience::gamut::type from, colorscience::gamut::type to) {
    const math::matrix4<double> source = rgb_to_xyz(from);
    const math::matrix4<double> target = rgb_to_xyz(to);
    math::matrix4<double> result = math::matrix4<double>::inverse(target);
    result *= bradford_adaptation(white_of(source), white_of(target));
    result *= source;
    return result;
}

CameraColour::CameraColour(colorscience::gamma::type curve, colorscience::gamut::type space)
    : decode_(colorscience::gamma::to_linear.find(curve)),
      encode_(colorscience::gamma::from_linear.find(curve)),
      space_(space) {
    if (decode_ == nullptr || encode_ == nullptr) throw std::invalid_argument("no transfer curve " + std::to_string(curve));
    to_interchange_ = gamut_conversion(space, kInterchangeGamut);
    from_interchange_ = math::matrix4<double>::inverse(to_interchange_);
    black_ = decode({0.0, 0.0, 0.0}).x;
}

rgb CameraColour::decode(const rgb& code) const {
    return widen(decode_(narrow(code), colorscience::data_range::full));
}

rgb CameraColour::encode(const rgb& linear) const {
    const rgb clamped{std::max(linear.x, black_), std::max(linear.y, black_), std::max(linear.z, black_)};
    return widen(encode_(narrow(clamped), colorscience::data_range::full));
}

rgb CameraColour::to_interchange(const rgb& code) const {
    const auto cct = colorscience::gamma::from_linear.find(kInterchangeCurve);
    const rgb encoded = widen(cct(narrow(apply(to_interchange_, decode(code))), colorscience::data_range::full));
    const double span = kInterchangeHigh - kInterchangeLow;
    return {(encoded.x - kInterchangeLow) / span, (encoded.y - kInterchangeLow) / span,
            (encoded.z - kInterchangeLow) / span};
}

rgb CameraColour::from_interchange(const rgb& interchange) const {
    const auto cct = colorscience::gamma::to_linear.find(kInterchangeCurve);
    const double span = kInterchangeHigh - kInterchangeLow;
    const rgb encoded{interchange.x * span + kInterchangeLow, interchange.y * span + kInterchangeLow,
                      interchange.z * span + kInterchangeLow};
    const rgb linear = apply(from_interchange_, widen(cct(narrow(encoded), colorscience::data_range::full)));
    return widen(encode_(narrow(linear), colorscience::data_range::full));
}

}  // namespace sampledata
