// Spline evaluation rates (values per second), the baseline for the curve kernels: the class's own
// evaluate against the prepared evaluators that kernels use per pixel.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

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
    s.set_points({{-0.1, -0.12}, {0, 0}, {0.12, 0.1}, {0.25, 0.22}, {0.4, 0.45}, {0.55, 0.6}, {0.7, 0.72},
                  {0.85, 0.9}, {1, 1}, {1.1, 1.08}});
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

}  // namespace
