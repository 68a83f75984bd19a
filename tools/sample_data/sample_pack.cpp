/*
 * Builds camera packs by computing the forward data of every sample profile first and then fitting
 * each wanted reverse LUT against the other profiles' data. Both public functions go through
 * make_packs, one with a single index and the other with the whole list. The plain fields and
 * curves are filled in serially, while the costly LUT work is spread over threads that take
 * indices from a shared counter. Threads need no lock because each job writes only to its own slot
 * in vectors that were sized beforehand.
 */
#include "tools/sample_data/sample_pack.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "colour_science/colour_tables.h"
#include "tools/sample_data/colour_conversions.h"
#include "tools/sample_data/reverse_lut_fit.h"

namespace sampledata {

namespace {

// Everything of the pack but its two LUTs.
camerapack::pack pack_without_luts(const SampleProfile& profile, const CameraColour& camera) {
    camerapack::pack pack(kSamplePackVersion);
    pack.set_manufacturer(profile.manufacturer);
    pack.set_model(profile.model);
    pack.set_profile(profile.name);
    pack.set_gamma(profile.gamma);
    pack.set_gamut(profile.gamut);
    pack.set_data_range(colorscience::data_range::full);
    pack.set_clipping({0.0f, 1.0f});
    pack.set_rgb_to_xyz_matrix(*colorscience::rgb_to_xyz_matrices().find(profile.gamut));
    pack.set_xyz_to_rgb_matrix(*colorscience::xyz_to_rgb_matrices().find(profile.gamut));
    pack.set_target_gamma(kInterchangeCurve);
    pack.set_target_gamut(kInterchangeGamut);
    pack.set_target_rgb_to_xyz_matrix(*colorscience::rgb_to_xyz_matrices().find(kInterchangeGamut));
    pack.set_target_xyz_to_rgb_matrix(*colorscience::xyz_to_rgb_matrices().find(kInterchangeGamut));
    pack.set_codec_colorspace(colorscience::gamut::rec709);
    pack.set_codec_transfer_function(17);  // Rec.709
    pack.set_codec_data_range(colorscience::data_range::full);

    std::vector<math::vector2<float>> forward;
    std::vector<math::vector2<float>> inverse;
    for (int k = 0; k < kCurvePoints; ++k) {
        // Dividing by kCurvePoints - 1 makes the last point land on exactly 1: k = 0 gives 0, k =
        // 512 gives about 0.5005 and k = 1023 gives 1.
        const float code = static_cast<float>(k) / static_cast<float>(kCurvePoints - 1);
        // The same code goes into all three channels and one result is kept, so a single curve
        // serves red, green and blue.
        const float linear = static_cast<float>(camera.decode({code, code, code}).x);
        forward.push_back({code, linear});
        inverse.push_back({linear, code});
    }
    math::linear_spline<float> cv_to_lin;
    cv_to_lin.set_range(forward.front().x, forward.back().x);
    cv_to_lin.set_points(forward);
    cv_to_lin.set_normalized_input(false);
    math::linear_spline<float> lin_to_cv;
    // The inverse curve's range runs between the linear values of code 0 and code 1, not from 0 to
    // 1, because its x values are linear light.
    lin_to_cv.set_range(inverse.front().x, inverse.back().x);
    lin_to_cv.set_points(inverse);
    lin_to_cv.set_normalized_input(false);
    pack.set_cv_to_lin(cv_to_lin);
    pack.set_lin_to_cv(lin_to_cv);
    return pack;
}

// Runs job(i) for i in [0, count) on up to `threads` threads at once.
template <typename Job>
void run_in_parallel(std::size_t count, std::size_t threads, Job job) {
    // Never more threads than jobs, and never fewer than one: 9 jobs on 16 cores start 9 threads.
    // With no jobs, one thread starts, finds 0 < 0 false and ends.
    threads = std::max<std::size_t>(1, std::min(count, threads));
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // The atomic increment gives each index to exactly one worker, and a worker that
            // finishes early simply takes the next one. Jobs can finish in any order, so they must
            // not depend on each other.
            for (std::size_t i = next++; i < count; i = next++) job(i);
        });
    // The workers hold references to next, count and job, so they must end before this function
    // returns. Joining also means that a caller can use all the results at once.
    for (std::thread& worker : workers) worker.join();
}

// The packs of the profiles at `wanted` (indices into sample_profiles()). Each reverse LUT is
// fitted to the forward LUTs of every other sample profile (reverse_lut_fit.h).
std::vector<camerapack::pack> make_packs(const std::vector<std::size_t>& wanted) {
    const std::vector<SampleProfile>& profiles = sample_profiles();
    std::vector<CameraColour> cameras;
    for (const SampleProfile& profile : profiles) cameras.emplace_back(profile.gamma, profile.gamut);
    std::vector<camerapack::lut> forward(profiles.size());
    // Sized once and not resized later, so workers can assign by index and the pointers to its
    // elements taken below stay valid.
    std::vector<FitSource> sources(profiles.size());
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Covers all profiles, even when one pack is wanted, because each fit below reads the sources
    // of all the others. It has to finish before the fits start.
    run_in_parallel(profiles.size(), cores, [&](std::size_t i) {
        sources[i] = fit_source(cameras[i]);
        forward[i] = forward_lut(sources[i]);
    });
    std::vector<camerapack::pack> packs;
    for (std::size_t i : wanted) packs.push_back(pack_without_luts(profiles[i], cameras[i]));
    // Each fit solves its three channels on threads of its own and holds some 70 MB while it
    // runs: a third as many fits as cores at once keeps every core busy and the memory modest.
    run_in_parallel(wanted.size(), std::max<std::size_t>(1, cores / 3), [&](std::size_t k) {
        // k is the position in wanted and packs, i the position in profiles, cameras, sources and
        // forward. For wanted = {4}, k = 0 and i = 4, and the fit gets the other 8 of the 9
        // sources.
        const std::size_t i = wanted[k];
        std::vector<const FitSource*> others;
        for (std::size_t j = 0; j < profiles.size(); ++j)
            if (j != i) others.push_back(&sources[j]);
        packs[k].set_forward_lut(forward[i]);
        packs[k].set_reverse_lut(camerapack::lut{4, kSampleLutSize, fit_reverse_lut(cameras[i], others)});
    });
    return packs;
}

}  // namespace

// Finds the profile by id alone and builds from the listed entry, so the other fields of the
// argument don't affect the pack. An id that isn't listed throws std::invalid_argument.
camerapack::pack make_sample_pack(const SampleProfile& profile) {
    const std::vector<SampleProfile>& profiles = sample_profiles();
    for (std::size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].id == profile.id) return std::move(make_packs({i}).front());
    throw std::invalid_argument("not a sample profile: " + profile.name);
}

std::vector<camerapack::pack> make_sample_packs() {
    std::vector<std::size_t> all(sample_profiles().size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return make_packs(all);
}

}  // namespace sampledata
