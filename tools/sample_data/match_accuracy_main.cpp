// Prints, for every ordered pair of the sample cameras, how far the camera match of their sample
// packs is from the colour-space conversion, beside the floor that a 64-point cube allows:
// median, 99th percentile and maximum in 10-bit code values, for plausible scene colours and for
// saturated colours (where the floor is within 1/1023), and the worst grey.
//
//   huevista-match-accuracy [--count N] [--seed S] [--data DIR]   (--help for more)
//
// With --data, the packs are those of the data folder DIR/Huevista (as huevista-sample-data
// --out DIR writes it); without it, the packs this build of the sample-data maker computes.

#include <charconv>
#include <cstdio>
#include <exception>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "camera_profiles/camera_pack_loader.h"
#include "tools/sample_data/match_accuracy.h"
#include "tools/sample_data/sample_pack.h"
#include "tools/sample_data/tool_command_line.h"

namespace {

constexpr sampledata::ToolCommandLine kCommandLine = {
    "huevista-match-accuracy", "usage: huevista-match-accuracy [--count N] [--seed S] [--data DIR]",
    "\n"
    "Prints, for every ordered pair of the sample cameras, how far the camera match of their packs is\n"
    "from the colour-space conversion, beside the floor that a 64-point cube allows: median, 99th\n"
    "percentile and maximum, in 10-bit code values, for plausible scene colours and for saturated\n"
    "ones, and the worst grey.\n"
    "\n"
    "  --count N   colours drawn per set and pair, 1 to 1000000 (default 6000)\n"
    "  --seed S    the draws' seed, 0 to 4294967295 (default 20)\n"
    "  --data DIR  the packs of the data folder DIR/Huevista (as huevista-sample-data --out DIR\n"
    "              writes it); default: the packs this build of the sample-data maker computes\n"};

int usage_failure(const std::string& message) { return sampledata::usage_failure(kCommandLine, message); }

// A whole decimal number from `low` to `high`; nothing for anything else.
std::optional<unsigned long> parse_number(const std::string& text, unsigned long low, unsigned long high) {
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (sampledata::asks_for_help(words)) return sampledata::show_help(kCommandLine);
    int count = 6000;
    unsigned seed = 20;
    std::string data;
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const std::string& option = words[i];
        if (option != "--count" && option != "--seed" && option != "--data")
            return usage_failure("unknown argument: " + option);
        if (i + 1 == words.size()) return usage_failure(option + " needs a value");
        const std::string& value = words[i + 1];
        if (option == "--count") {
            const std::optional<unsigned long> n = parse_number(value, 1, 1000000);
            if (!n) return usage_failure("--count must be a whole number from 1 to 1000000, not \"" + value + "\"");
            count = static_cast<int>(*n);
        } else if (option == "--seed") {
            const std::optional<unsigned long> s = parse_number(value, 0, 4294967295ul);
            if (!s) return usage_failure("--seed must be a whole number from 0 to 4294967295, not \"" + value + "\"");
            seed = static_cast<unsigned>(*s);
        } else {
            data = value;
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
    std::printf("Distances in 10-bit code values (1 = 1/1023 of the code range); (n) = colours measured.\n");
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
