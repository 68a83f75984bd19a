#pragma once
// The key-to-curve maps: what each transfer-curve key means. `to_linear` holds the decoder and
// `from_linear` the encoder of every defined key (1 to 13 and 16 to 37; keys 5 and 6 both mean
// V-Log). They are compile-time constants, so they exist before any code runs and never change.
//
// A lookup is a pure find: a key without a curve gives nullptr and is never added. Look a curve
// up once, then call the returned function pointer for every pixel:
//
//     const auto decode = colorscience::gamma::to_linear.find(key);
//     if (!decode) return error;  // no curve for this key
//     for (auto& p : pixels) p = decode(p, range);

#include <array>
#include <cstddef>

#include "colour_science/transfer_curve_conventions.h"
#include "colour_science/transfer_curves_aces.h"
#include "colour_science/transfer_curves_apple.h"
#include "colour_science/transfer_curves_arri.h"
#include "colour_science/transfer_curves_blackmagic.h"
#include "colour_science/transfer_curves_canon.h"
#include "colour_science/transfer_curves_cineon.h"
#include "colour_science/transfer_curves_display.h"
#include "colour_science/transfer_curves_dji.h"
#include "colour_science/transfer_curves_filmic.h"
#include "colour_science/transfer_curves_fujifilm.h"
#include "colour_science/transfer_curves_gopro.h"
#include "colour_science/transfer_curves_hdr.h"
#include "colour_science/transfer_curves_nikon.h"
#include "colour_science/transfer_curves_panasonic.h"
#include "colour_science/transfer_curves_red.h"
#include "colour_science/transfer_curves_sony.h"

namespace colorscience::gamma {

// A read-only map from transfer-curve key to curve function, stored as a table indexed by key.
class curve_map {
public:
    static constexpr type key_limit = 38;  // every key with a curve is below this

    struct entry {
        type key;
        curve_function curve;
    };

    template <std::size_t N>
    constexpr explicit curve_map(const entry (&entries)[N]) {
        for (const entry& e : entries) {
            slots_[static_cast<std::size_t>(e.key)] = e.curve;
            present_[static_cast<std::size_t>(e.key)] = true;
        }
    }

    // The curve of `key`, or nullptr when the key has none.
    constexpr curve_function find(type key) const {
        if (key < 0 || key >= key_limit) return nullptr;
        return slots_[static_cast<std::size_t>(key)];
    }

    constexpr bool contains(type key) const {
        return key >= 0 && key < key_limit && present_[static_cast<std::size_t>(key)];
    }

    constexpr std::size_t size() const {
        std::size_t n = 0;
        for (bool p : present_) n += p;
        return n;
    }

private:
    std::array<curve_function, key_limit> slots_{};
    std::array<bool, key_limit> present_{};  // kept apart so that counting needs no pointer test
};

inline constexpr curve_map to_linear{{
    {1, slog2_to_linear<float>},
    {2, slog3_to_linear<float>},
    {3, log3g10_to_linear<float>},
    {4, logc_to_linear<float>},
    {5, vlog_to_linear<float>},
    {6, vlog_to_linear<float>},
    {7, flog_to_linear<float>},
    {8, dlog_to_linear<float>},
    {9, clog2_to_linear<float>},
    {10, clog3_to_linear<float>},
    {11, bmpcc4k_filmv4_iso400_to_linear<float>},
    {12, nlog_to_linear<float>},
    {13, srgb_to_linear<float>},
    {16, bmpcc4k_filmv4_iso800_to_linear<float>},
    {17, rec709_to_linear<float>},
    {18, acescct_to_linear<float>},
    {19, acescc_to_linear<float>},
    {20, cineon_to_linear<float>},
    {21, clog_to_linear<float>},
    {22, protune_to_linear<float>},
    {23, ursamp_filmv4_iso800_to_linear<float>},
    {24, hlg2100_to_linear<float>},
    {25, bmcc4k_filmv4_iso400_to_linear<float>},
    {26, bmpcc6k_filmv4_iso400_to_linear<float>},
    {27, bmcc_filmv1_iso800_to_linear<float>},
    {28, bmd_filmgen5_to_linear<float>},
    {29, filmic_logv3_to_linear<float>},
    {30, davinci_intermediate_to_linear<float>},
    {31, st2084_to_linear<float>},
    {32, hlg2408_to_linear<float>},
    {33, st2084_2408_to_linear<float>},
    {34, flog2_to_linear<float>},
    {35, apple_log_to_linear<float>},
    {36, logc4_to_linear<float>},
    {37, dlogm_to_linear<float>},
}};

inline constexpr curve_map from_linear{{
    {1, linear_to_slog2<float>},
    {2, linear_to_slog3<float>},
    {3, linear_to_log3g10<float>},
    {4, linear_to_logc<float>},
    {5, linear_to_vlog<float>},
    {6, linear_to_vlog<float>},
    {7, linear_to_flog<float>},
    {8, linear_to_dlog<float>},
    {9, linear_to_clog2<float>},
    {10, linear_to_clog3<float>},
    {11, linear_to_bmpcc4k_filmv4_iso400<float>},
    {12, linear_to_nlog<float>},
    {13, linear_to_srgb<float>},
    {16, linear_to_bmpcc4k_filmv4_iso800<float>},
    {17, linear_to_rec709<float>},
    {18, linear_to_acescct<float>},
    {19, linear_to_acescc<float>},
    {20, linear_to_cineon<float>},
    {21, linear_to_clog<float>},
    {22, linear_to_protune<float>},
    {23, linear_to_ursamp_filmv4_iso800<float>},
    {24, linear_to_hlg2100<float>},
    {25, linear_to_bmcc4k_filmv4_iso400<float>},
    {26, linear_to_bmpcc6k_filmv4_iso400<float>},
    {27, linear_to_bmcc_filmv1_iso800<float>},
    {28, linear_to_bmd_filmgen5<float>},
    {29, linear_to_filmic_logv3<float>},
    {30, linear_to_davinci_intermediate<float>},
    {31, linear_to_ST2084<float>},
    {32, linear_to_hlg2408<float>},
    {33, linear_to_ST2084_2408<float>},
    {34, linear_to_flog2<float>},
    {35, linear_to_apple_log<float>},
    {36, linear_to_logc4<float>},
    {37, linear_to_dlogm<float>},
}};

}  // namespace colorscience::gamma
