// The full chain on a 3840 x 2160 RGBA half-float frame, rendered through the host as the
// program's render command renders a frame: 512-pixel tiles, as many tiles at once as the command
// renders, the source frame handed over to be used up: camera match, exposure, white balance,
// colour wheels, lift-gamma-gain, master and RGB curves, levels, saturation, HSL curves and the
// output transform. The baseline is one read-and-write pass over the same frame on eight threads;
// the target is the chain within eight times the baseline ("ratio_to_pass" of BM_FullChain,
// computed against the baseline measured in the same run).
//
// A processor whose last-level cache holds the whole frame makes that pass from its cache. So the
// pass is also timed on a ring of frames larger than any cache, from memory, as a frame the host
// hands over fresh would be read ("ratio_to_memory_pass").

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "command_line/command_session.h"
#include "platform/host/host_frame_render.h"
#include "tests/gpu/render/render_fixture.h"

namespace {

using namespace rendertest;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr unsigned kThreads = 8;

const HostFrame& Frame() {
    static const HostFrame frame = FrameOf(kWidth, kHeight, HostPixelFormat::RGBA16F, Chart(kWidth, kHeight));
    return frame;
}

// A frame holding the chart, ready to be used up by a render. It takes the memory of `spent`, the
// frame the render before gave back, when that has the chart's size and format (as a host decodes
// each frame into a buffer it had before); otherwise it is a new copy. `spent` is left empty.
HostFrame ChartFrameFor(std::optional<HostFrame>& spent) {
    const HostFrame& chart = Frame();
    std::optional<HostFrame> taken = std::move(spent);
    spent.reset();
    if (!taken || taken->width() != chart.width() || taken->height() != chart.height() ||
        taken->format() != chart.format())
        return chart;
    HostFrame frame = std::move(*taken);
    tbb::parallel_for(0, chart.height(), [&](int y) { std::memcpy(frame.row(y), chart.row(y), chart.rowBytes()); });
    return frame;
}

// Rings of frames to copy between, their pages already in memory.
struct FrameRing {
    std::vector<HostFrame> sources, destinations;
    explicit FrameRing(int size) {
        for (int k = 0; k < size; ++k) {
            sources.push_back(Frame());
            destinations.emplace_back(kWidth, kHeight, HostPixelFormat::RGBA16F);
            std::memset(destinations.back().data(), 0, destinations.back().bytes().size());
        }
    }
};

// Reads every pixel of a frame and writes it to another frame, rows spread over eight threads,
// once per iteration, going round the ring; returns the mean time of one pass in seconds.
double TimePasses(benchmark::State& state, FrameRing& ring) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    double total = 0.0;
    std::size_t k = 0;
    for (auto _ : state) {
        const HostFrame& source = ring.sources[k];
        HostFrame& destination = ring.destinations[k];
        k = (k + 1) % ring.sources.size();
        const auto start = std::chrono::steady_clock::now();
        tbb::parallel_for(0, kHeight,
                          [&](int y) { std::memcpy(destination.row(y), source.row(y), source.rowBytes()); });
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(destination.row(0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * kWidth * kHeight * 8);
    return total / static_cast<double>(state.iterations());
}

double g_passSeconds = 0.0;
double g_memoryPassSeconds = 0.0;

// The pass over one frame again and again (from the cache, where it holds the frame).
void BM_ReadWritePass(benchmark::State& state) {
    FrameRing one(1);
    g_passSeconds = TimePasses(state, one);
}
BENCHMARK(BM_ReadWritePass)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same pass, each time between frames not touched since the ring last came round: 2 GiB in
// all, beyond the last-level cache of the processors this runs on.
void BM_ReadWritePassFromMemory(benchmark::State& state) {
    FrameRing ring(16);
    g_memoryPassSeconds = TimePasses(state, ring);
}
BENCHMARK(BM_ReadWritePassFromMemory)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(64);

void BM_FullChain(benchmark::State& state) {
    FxHost host(HuevistaFactory());
    auto instance = NewInstance(host);
    // clang-format off
    for (auto [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"3", "2"}, {"5", "3"},                                                     // camera match
             {"7", "0.5"}, {"8", "400"}, {"9", "5"},                                     // exposure, white balance
             {"16", "0.3"}, {"18", "0.2"}, {"20", "0.1"},                                // wheels
             {"21", "0.48"}, {"22", "0.55"}, {"23", "0.52"},                            // lift-gamma-gain
             {"28", "0,0 0.5,0.55 1,1"}, {"29", "0,0.02 1,0.98"}, {"31", "0,0 0.4,0.38 1,1"},  // curves
             {"25", "0.02"}, {"26", "0.48"}, {"27", "0.97"},                            // levels
             {"24", "115"},                                                              // saturation
             {"32", "0.3,0.05 0.7,-0.05"}, {"33", "0.5,0.1"},                            // HSL curves
             {"11", "1"}, {"41", "3"}}) {                                                // output transform
        Set(host, *instance, name, value);
    }
    // clang-format on
    FrameRenderOptions options;
    options.time = CommandTime();
    options.threads = CommandRenderThreads();
    FxError error;
    // The first frame loads the packs and composes the camera-match cube; it is not timed. Only
    // the render is timed: each frame's chart is put in place before it.
    std::optional<HostFrame> out = RenderFrameInTiles(*instance, HostFrame(Frame()), options, &error);
    if (!out) state.SkipWithError(error.text().c_str());
    double total = 0.0;
    for (auto _ : state) {
        HostFrame source = ChartFrameFor(out);
        const auto start = std::chrono::steady_clock::now();
        out = RenderFrameInTiles(*instance, std::move(source), options, &error);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!out) {
            state.SkipWithError(error.text().c_str());
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        benchmark::DoNotOptimize(out->bytes().data());
    }
    if (g_passSeconds > 0.0 && state.iterations() > 0) {
        state.counters["ratio_to_pass"] = total / static_cast<double>(state.iterations()) / g_passSeconds;
    }
    if (g_memoryPassSeconds > 0.0 && state.iterations() > 0) {
        state.counters["ratio_to_memory_pass"] = total / static_cast<double>(state.iterations()) / g_memoryPassSeconds;
    }
}
BENCHMARK(BM_FullChain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
