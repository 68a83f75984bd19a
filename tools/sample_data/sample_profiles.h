#pragma once
// The camera profiles of the sample data folder: published camera log curves and colour spaces
// of several manufacturers, and a Rec.709 profile.

#include <cstdint>
#include <string>
#include <vector>

#include "colour_science/enumerations.h"

namespace sampledata {

struct SampleProfile {
    std::string manufacturer;
    std::string model;
    std::string model_id;
    std::string name;  // profile name
    std::string abbr;
    std::string pack;   // pack folder and file name
    std::string delog;  // view LUT file name (without ".tin")
    std::int32_t id;
    std::string range;  // "Full" or "Limited"
    colorscience::gamma::type gamma;
    colorscience::gamut::type gamut;
    bool installed;  // false: only in the pack source folder, so a download can be tried
};

// Every profile, in camera list order.
const std::vector<SampleProfile>& sample_profiles();

// The profile whose log curve encodes the test chart.
const SampleProfile& chart_profile();

}  // namespace sampledata
