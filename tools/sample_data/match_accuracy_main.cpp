// Prints, for every ordered pair of the sample cameras, how far the camera match of their sample
// packs is from the colour-space conversion, beside the floor that a 64-point cube allows:
// median, 99th percentile and maximum in 10-bit code values, for plausible scene colours and for
// saturated colours (where the floor is within 1/1023), and the worst grey.
//
//   huevista-match-accuracy [--count N] [--seed S] [--data DIR]
//
// With --data, the packs are those of the data folder DIR/Huevista (as huevista-sample-data
// --out DIR writes it); without it, the packs this build of the sample-data maker computes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "camera_profiles/camera_pack_loader.h"
#include "tools/sample_data/match_accuracy.h"
#include "tools/sample_data/sample_pack.h"

int main(int argc, char** argv) {
    int count = 6000;
    unsigned seed = 20;
    std::string data;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--data") == 0)
            data = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: huevista-match-accuracy [--count N] [--seed S] [--data DIR]\n");
            return 2;
        }
    }
    const std::vector<int> cameras = {12, 21, 22, 31, 41, 51, 61, 71};
    std::map<int, const sampledata::SampleProfile*> profiles;
    for (const auto& profile : sampledata::sample_profiles()) profiles[profile.id] = &profile;
    std::vector<camerapack::pack> packs;
    if (data.empty()) {
        packs = sampledata::make_sample_packs();
    } else {
        for (const auto& profile : sampledata::sample_profiles()) {
            const std::string path = data + "/Huevista/PackSource/" + profile.pack + "/" + profile.pack + ".pack";
            try {
                packs.push_back(camerapack::loader().load(path));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), error.what());
                return 1;
            }
        }
    }
    std::map<int, const camerapack::pack*> pack_of;
    for (std::size_t i = 0; i < packs.size(); ++i) pack_of[sampledata::sample_profiles()[i].id] = &packs[i];

    std::vector<std::future<sampledata::PairAccuracy>> pairs;
    for (int s : cameras)
        for (int t : cameras)
            if (s != t)
                pairs.push_back(std::async(std::launch::async, [&, s, t] {
                    return sampledata::measure_pair(*profiles[s], *profiles[t], *pack_of[s], *pack_of[t], count, seed);
                }));
    std::printf("%-6s | %-29s | %-29s | %-29s | %-29s | %s\n", "pair", "plausible: match med/p99/max",
                "plausible: floor med/p99/max", "saturated: match med/p99/max", "saturated: floor med/p99/max",
                "grey max: match floor");
    for (auto& pending : pairs) {
        const sampledata::PairAccuracy a = pending.get();
        const auto row = [](const sampledata::ErrorFigures& f) {
            char text[64];
            std::snprintf(text, sizeof text, "%6.2f %6.2f %7.2f (%4zu)", f.median, f.p99, f.max, f.count);
            return std::string(text);
        };
        std::printf("%2d>%2d  | %s | %s | %s | %s | %5.2f %5.2f\n", a.source, a.target, row(a.plausible_match).c_str(),
                    row(a.plausible_floor).c_str(), row(a.saturated_match).c_str(), row(a.saturated_floor).c_str(),
                    a.grey_match, a.grey_floor);
    }
    return 0;
}
