/*
 * Holds the fixed table of camera profiles from which the packs and the chart are made. The table
 * is built on the first call and shared by reference for the rest of the program, so callers must
 * not expect a copy of their own. Its order carries meaning: packs come out in the same order, and
 * the first entry is the chart's profile.
 */
#include "tools/sample_data/sample_profiles.h"

namespace sampledata {

namespace {

// Transfer-curve keys and colour-space keys of the colour tables.
namespace curve {
// These numbers are lookup keys, not free choices: they must match the colour tables. rec709 is 17
// as a curve but 12 as a colour space, and the two namespaces keep them apart.
constexpr colorscience::gamma::type slog3 = 2, log3g10 = 3, logc3 = 4, vlog = 5, clog3 = 10, rec709 = 17, flog2 = 34,
                                    apple_log = 35, logc4 = 36;
}
namespace space {
constexpr colorscience::gamut::type sgamut3_cine = 3, vgamut = 4, red_wide_gamut = 5, arri_wide_gamut3 = 6, rec709 = 12,
                                    rec2020 = 15, arri_wide_gamut4 = 29;
}

}  // namespace

const std::vector<SampleProfile>& sample_profiles() {
    // Values are matched to the fields of SampleProfile by position, so swapping two neighbouring
    // strings would still compile. Keep each id unique, since make_sample_pack takes the first
    // entry with a matching id. F-Gamut uses the rec2020 key because the two share their
    // primaries. Fujifilm is the one entry with installed set to false.
    static const std::vector<SampleProfile> profiles = {
        {"Sony", "FX6", "101", "S-Log3 / S-Gamut3.Cine", "SL3C", "sony_slog3_sgamut3cine",
         "SLog3_SGamut3Cine_to_Rec709", 12, "Full", curve::slog3, space::sgamut3_cine, true},
        {"ARRI", "ALEXA Mini", "201", "LogC3 / Wide Gamut 3", "LC3", "arri_logc3_awg3", "LogC3_AWG3_to_Rec709", 21,
         "Full", curve::logc3, space::arri_wide_gamut3, true},
        {"ARRI", "ALEXA 35", "202", "LogC4 / Wide Gamut 4", "LC4", "arri_logc4_awg4", "LogC4_AWG4_to_Rec709", 22,
         "Full", curve::logc4, space::arri_wide_gamut4, true},
        {"Panasonic", "S1H", "301", "V-Log / V-Gamut", "VL", "panasonic_vlog_vgamut", "VLog_VGamut_to_Rec709", 31,
         "Full", curve::vlog, space::vgamut, true},
        {"RED", "KOMODO", "401", "Log3G10 / RED Wide Gamut", "L3G10", "red_log3g10_rwg", "Log3G10_RWG_to_Rec709", 41,
         "Full", curve::log3g10, space::red_wide_gamut, true},
        {"Canon", "EOS C70", "501", "Canon Log 3 / Rec.2020", "CL3", "canon_clog3_rec2020", "CLog3_Rec2020_to_Rec709",
         51, "Full", curve::clog3, space::rec2020, true},
        {"Fujifilm", "X-H2S", "601", "F-Log2 / F-Gamut", "FL2", "fujifilm_flog2_fgamut", "FLog2_FGamut_to_Rec709", 61,
         "Full", curve::flog2, space::rec2020, false},
        {"Apple", "iPhone 15 Pro", "701", "Apple Log / Rec.2020", "AL", "apple_log_rec2020",
         "AppleLog_Rec2020_to_Rec709", 71, "Full", curve::apple_log, space::rec2020, true},
        {"Generic", "Video Camera", "901", "Rec.709", "709", "generic_rec709", "Rec709_to_Rec709", 91, "Limited",
         curve::rec709, space::rec709, true},
    };
    return profiles;
}

// Putting another profile first in the table changes the encoding of the chart.
const SampleProfile& chart_profile() { return sample_profiles().front(); }

}  // namespace sampledata
