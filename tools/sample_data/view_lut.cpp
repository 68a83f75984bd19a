/*
 * Samples a camera's code values on an even grid and turns each sample into a display value. The
 * decoder, the matrix and the encoder are set up once; each grid point then passes through them in
 * that order, with the roll-off applied to each channel between matrix and encoder.
 */
#include "tools/sample_data/view_lut.h"

#include <algorithm>
#include <cmath>

#include "colour_science/transfer_curves.h"
#include "resources/lut_files.h"
#include "tools/sample_data/colour_conversions.h"

namespace sampledata {

double display_rolloff(double linear) {
    const double knee = 0.6;
    const double headroom = 1.0 - knee;
    const double x = std::max(linear, 0.0);
    // Both branches give 0.6 with slope 1 at the knee, so they join without a step. Linear 1.0
    // gives 0.6 + 0.4 * (1 - 1/e), about 0.853.
    return x <= knee ? x : knee + headroom * (1.0 - std::exp(-(x - knee) / headroom));
}

std::vector<float> make_view_lut(const SampleProfile& profile) {
    const CameraColour camera(profile.gamma, profile.gamut);
    const math::matrix4<double> to_rec709 = gamut_conversion(profile.gamut, colorscience::gamut::rec709);
    const auto encode = colorscience::gamma::from_linear.find(17);  // Rec.709
    const int n = kViewLutSize;
    std::vector<float> payload;
    payload.reserve(3 * kViewLutEntries);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Dividing by n - 1 puts the first and last samples exactly on 0 and 1.
                const rgb code{r / double(n - 1), g / double(n - 1), b / double(n - 1)};
                const rgb scene = apply(to_rec709, camera.decode(code));
                const math::vector3<float> display{static_cast<float>(display_rolloff(scene.x)),
                                                   static_cast<float>(display_rolloff(scene.y)),
                                                   static_cast<float>(display_rolloff(scene.z))};
                const math::vector3<float> out = encode(display, colorscience::data_range::full);
                payload.push_back(out.x);
                payload.push_back(out.y);
                payload.push_back(out.z);
            }
    return payload;
}

}  // namespace sampledata
