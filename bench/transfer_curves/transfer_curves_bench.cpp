// Decoding and encoding a 4K frame (3840 x 2160 RGB float pixels) through each transfer curve,
// one thread, the curve looked up by key once and called per pixel as the kernels do.
// items_per_second is pixels per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "colour_science/transfer_curves.h"
#include "tests/colour_science/transfer_curves/curve_keys.h"

namespace {

namespace cs = colorscience;
using pixel = math::vector3<float>;

constexpr std::size_t frame_pixels = 3840 * 2160;

// Code values spread over 0..1 and linear values over 0..2, the channels out of step.
const std::vector<pixel>& frame(bool linear) {
    static const auto make = [](float top) {
        std::vector<pixel> f(frame_pixels);
        for (std::size_t i = 0; i < frame_pixels; ++i)
            f[i] = {top * float(i % 1024) / 1023, top * float((i + 341) % 1024) / 1023,
                    top * float((i + 682) % 1024) / 1023};
        return f;
    };
    static const std::vector<pixel> codes = make(1.0f);
    static const std::vector<pixel> lights = make(2.0f);
    return linear ? lights : codes;
}

void run_frame(benchmark::State& state, cs::gamma::curve_function curve, const std::vector<pixel>& in) {
    std::vector<pixel> out(in.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = curve(in[i], cs::data_range::full);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// The same loop with the curve known at compile time, to show what a call through the pointer
// costs against an inlined curve.
void decode_slog3_inlined(benchmark::State& state) {
    const auto& in = frame(false);
    std::vector<pixel> out(in.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = cs::gamma::slog3_to_linear(in[i], cs::data_range::full);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

const bool registered = [] {
    for (const auto& k : curve_tests::all_curve_keys) {
        if (k.key == 6) continue;  // the same V-Log pair as key 5
        const std::string name = std::to_string(k.key) + " " + k.name;
        benchmark::RegisterBenchmark(("decode/" + name).c_str(), [key = k.key](benchmark::State& s) {
            run_frame(s, cs::gamma::to_linear.find(key), frame(false));
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("encode/" + name).c_str(), [key = k.key](benchmark::State& s) {
            run_frame(s, cs::gamma::from_linear.find(key), frame(true));
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("decode_inlined/2 S-Log3", decode_slog3_inlined)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
