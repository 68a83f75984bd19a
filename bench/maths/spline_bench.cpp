// Spline evaluation rates (values per second), the baseline for the curve kernels: the class's own
// evaluate against the prepared evaluators that kernels use per pixel, one value at a time and in
// runs of RGBA pixels (the batch methods), and what preparing an evaluator costs.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "colour_science/transfer_curves.h"
#include "maths/constrained_cubic_spline.h"
#include "maths/linear_spline.h"

namespace {

constexpr size_t kBatch = 1 << 16;

std::vector<float> inputs(float lo, float hi) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(kBatch);
    for (float& x : v) x = d(rng);
    return v;
}

// Evaluates f over the batch per iteration; the sum keeps the results alive.
template <typename F>
void run(benchmark::State& state, const std::vector<float>& x, const F& f) {
    for (auto _ : state) {
        double sum = 0.0;
        for (float v : x) sum += f(v).y;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * x.size()));
}

// A camera-style curve of n points over [0, 1].
math::linear_spline<float> camera_curve(size_t n) {
    std::vector<math::vector2<float>> p(n);
    for (size_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(n - 1);
        p[i] = {x, x * x * 4.0f};
    }
    math::linear_spline<float> s;
    s.set_points(p);
    s.set_normalized_input(false);
    return s;
}

// A master curve as the render builds it: eight user points and the two extension points.
math::constrained_cubic_spline<double> master_curve() {
    math::constrained_cubic_spline<double> s;
    s.set_points({{-0.1, -0.12},
                  {0, 0},
                  {0.12, 0.1},
                  {0.25, 0.22},
                  {0.4, 0.45},
                  {0.55, 0.6},
                  {0.7, 0.72},
                  {0.85, 0.9},
                  {1, 1},
                  {1.1, 1.08}});
    s.set_range(-0.1, 1.1);
    s.set_normalized_input(false);
    return s;
}

void LinearSplineEvaluate(benchmark::State& state) {
    const auto s = camera_curve(static_cast<size_t>(state.range(0)));
    const auto x = inputs(0.0f, 1.0f);
    run(state, x, [&](float v) { return s.evaluate(v); });
}
BENCHMARK(LinearSplineEvaluate)->Arg(16)->Arg(1024);

void LinearSplineEvaluator(benchmark::State& state) {
    const math::linear_spline_evaluator e(camera_curve(static_cast<size_t>(state.range(0))));
    const auto x = inputs(0.0f, 1.0f);
    run(state, x, e);
}
BENCHMARK(LinearSplineEvaluator)->Arg(16)->Arg(1024);

void ConstrainedCubicEvaluate(benchmark::State& state) {
    const auto s = master_curve();
    const auto x = inputs(0.0f, 1.0f);
    run(state, x, [&](float v) { return s.evaluate(v); });
}
BENCHMARK(ConstrainedCubicEvaluate);

void ConstrainedCubicEvaluator(benchmark::State& state) {
    const math::constrained_cubic_evaluator e(master_curve());
    const auto x = inputs(0.0f, 1.0f);
    run(state, x, e);
}
BENCHMARK(ConstrainedCubicEvaluator);

// A camera's log curve as packs hold it, n points: code value to linear (decode) or back.
math::linear_spline<float> log_curve(size_t n, bool decode) {
    std::vector<math::vector2<float>> p;
    for (size_t i = 0; i < n; ++i) {
        const float code = static_cast<float>(i) / static_cast<float>(n - 1);
        const float linear = colorscience::gamma::slog3_to_linear(math::vector3<float>{code, code, code}, 0).x;
        p.push_back(decode ? math::vector2<float>{code, linear} : math::vector2<float>{linear, code});
    }
    math::linear_spline<float> s;
    s.set_points(p);
    s.set_range(p.front().x, p.back().x);
    s.set_normalized_input(false);
    return s;
}

// Runs of 512 RGBA pixels, as the kernels receive them; alpha 1.
std::vector<float> pixels(float lo, float hi) {
    std::vector<float> x = inputs(lo, hi);
    for (size_t i = 3; i < x.size(); i += 4) x[i] = 1.0f;
    return x;
}

template <typename Batch>
void run_pixels(benchmark::State& state, const std::vector<float>& source, const Batch& batch) {
    std::vector<float> work(source.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = source;
        state.ResumeTiming();
        for (size_t at = 0; at < work.size(); at += 4 * 512) batch(work.data() + at, 512);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * source.size() / 4 * 3));
}

// Arg 0: a 1024-point decode over code values; arg 1: a 4096-point encode over linear light.
void LinearSplineRgbRuns(benchmark::State& state) {
    const bool decode = state.range(0) == 0;
    const math::linear_spline_evaluator e(log_curve(decode ? 1024 : 4096, decode));
    const auto x = decode ? pixels(-0.05f, 1.05f) : pixels(-0.01f, 2.0f);
    run_pixels(state, x, [&](float* p, size_t n) { e.evaluate_rgb(p, n); });
    state.counters["buckets"] = static_cast<double>(e.index().bucket_count());
}
BENCHMARK(LinearSplineRgbRuns)->Arg(0)->Arg(1);

void ConstrainedCubicRgbRuns(benchmark::State& state) {
    const math::constrained_cubic_evaluator e(master_curve());
    const auto x = pixels(-0.05f, 1.05f);
    run_pixels(state, x, [&](float* p, size_t n) { e.evaluate_rgb(p, n); });
}
BENCHMARK(ConstrainedCubicRgbRuns);

// Preparing an evaluator, which every dispatch does: arg 0 a 4096-point decode, arg 1 its encode.
void LinearSplineEvaluatorPreparation(benchmark::State& state) {
    const auto s = log_curve(4096, state.range(0) == 0);
    for (auto _ : state) {
        const math::linear_spline_evaluator e(s);
        benchmark::DoNotOptimize(&e);
    }
}
BENCHMARK(LinearSplineEvaluatorPreparation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
