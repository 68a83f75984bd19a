#include "maths/linear_spline.h"

#include <algorithm>
#include <cmath>

#include "maths/rgba_quads.h"

#ifdef __AVX2__
#include <immintrin.h>
#endif

#include "maths/spline_routines.h"

namespace math {

std::size_t linear_spline<float>::set_points(const std::vector<vector2<float>>& points) {
    abstract_spline<float>::set_points(points);
    xs_.resize(count_);
    ys_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) {
        xs_[i] = points_[i].x;
        ys_[i] = points_[i].y;
    }
    return count_;
}

vector2<float> linear_spline<float>::evaluate(float x) const {
    // The tables, not count_, say how many points there are: a moved-from spline keeps its points
    // and count but has empty tables, and must not read past them.
    const std::size_t n = xs_.size();
    if (n == 0) return {0.0f, 0.0f};
    if (normalized_input_) x = (range_b_ - range_a_) * x + range_a_;
    if (n == 1) return {static_cast<float>(xs_[0]), static_cast<float>(ys_[0])};
    const double t = x;
    double y = ys_[0];
    if (!(t < xs_[0])) {
        double slope = 0.0;
        spline_linear_val(static_cast<int>(n), xs_.data(), ys_.data(), t, &y, &slope);
    }
    return {x, static_cast<float>(y)};
}

linear_spline_evaluator::linear_spline_evaluator(const linear_spline<float>& spline)
    : xs_(spline.xs()),
      ys_(spline.ys()),
      slopes_(xs_.size(), 0.0),
      range_a_(spline.range().x),
      range_b_(spline.range().y),
      normalized_input_(spline.normalized_input()) {
    const std::size_t n = xs_.size();
    bool xs_finite = true;
    bool all_finite = true;
    for (std::size_t r = 0; r < n; ++r) {
        if (r > 0) {
            const std::size_t l = r - 1;
            if (xs_[r] != xs_[l]) slopes_[r] = (ys_[r] - ys_[l]) / (xs_[r] - xs_[l]);
            if (!(xs_[l] <= xs_[r])) ascending_ = false;
        }
        xs_finite = xs_finite && std::isfinite(xs_[r]);
        all_finite = all_finite && std::isfinite(xs_[r]) && std::isfinite(ys_[r]) && std::isfinite(slopes_[r]);
    }
    if (!ascending_ || !xs_finite || n < 2) return;
    const std::vector<float> breaks(xs_.begin(), xs_.end());
    index_ = segment_index(breaks.data(), n);
    vector_ready_ = index_.ready() && all_finite && xs_[n - 1] > xs_[n - 2];
    if (!vector_ready_) return;
    segments_.resize(n);
    segments_[0] = {0.0f, 0.0f, 0.0f};
    for (std::size_t r = 1; r < n; ++r)
        segments_[r] = {static_cast<float>(xs_[r - 1]), static_cast<float>(ys_[r - 1]), slopes_[r]};
}

// The batch methods' view of an evaluator that is vector_ready_: the operations of operator(), in
// the same order, for an input whose segment the index finds at once (the input mapping in
// single precision, (t - x[l]) * slope[r] + y[l] in double, y[0] below the first x). Inputs in a
// crowded bucket take operator().
struct linear_vector_path {
    const linear_spline_evaluator& e;
    segment_index::lookup find = e.index_.view();
    const linear_spline_evaluator::segment* segments = e.segments_.data();
    double x0 = e.xs_[0];
    double y0 = e.ys_[0];
    float range_a = e.range_a_;
    float range_width = e.range_b_ - e.range_a_;
    bool normalized = e.normalized_input_;

    float operator()(float x_in) const noexcept {
        const float x = normalized ? range_width * x_in + range_a : x_in;
        const double t = x;
        const std::size_t r = find.quick(t);
        if (r == 0) [[unlikely]]
            return e(x_in).y;
        const linear_spline_evaluator::segment& g = segments[r];
        const double y = (t - static_cast<double>(g.x_left)) * g.slope + static_cast<double>(g.y_left);
        return static_cast<float>(t < x0 ? y0 : y);
    }

#ifdef __AVX2__
    __m128 operator()(const __m128 x_in) const noexcept {
        const __m128 x =
            normalized ? _mm_add_ps(_mm_mul_ps(_mm_set1_ps(range_width), x_in), _mm_set1_ps(range_a)) : x_in;
        const __m256d t = _mm256_cvtps_pd(x);
        const __m256i r = find.quick4(t);
        const __m256i crowded = _mm256_cmpeq_epi64(r, _mm256_setzero_si256());
        const __m256i safe_r = _mm256_sub_epi64(r, crowded);  // crowded lanes read segment 1
        // Each segment is 16 bytes, x and y as floats then the slope: one load per lane, then
        // the four rows regrouped.
        static_assert(sizeof(linear_spline_evaluator::segment) == 16);
        alignas(32) std::uint64_t at[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), safe_r);
        const auto row = [&](int k) { return _mm_loadu_pd(reinterpret_cast<const double*>(&segments[at[k]])); };
        const __m128d r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        const __m256d slope = _mm256_set_m128d(_mm_unpackhi_pd(r2, r3), _mm_unpackhi_pd(r0, r1));
        const __m256 xy = _mm256_castpd_ps(_mm256_set_m128d(_mm_unpacklo_pd(r2, r3), _mm_unpacklo_pd(r0, r1)));
        const __m256 split = _mm256_permutevar8x32_ps(xy, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
        const __m256d xl = _mm256_cvtps_pd(_mm256_castps256_ps128(split));
        const __m256d yl = _mm256_cvtps_pd(_mm256_extractf128_ps(split, 1));
        __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(t, xl), slope), yl);
        y = _mm256_blendv_pd(y, _mm256_set1_pd(y0), _mm256_cmp_pd(t, _mm256_set1_pd(x0), _CMP_LT_OQ));
        __m128 out = _mm256_cvtpd_ps(y);
        const int crowded_lanes = _mm256_movemask_pd(_mm256_castsi256_pd(crowded));
        if (crowded_lanes != 0) [[unlikely]] {
            alignas(16) float in_lanes[4];
            alignas(16) float out_lanes[4];
            _mm_store_ps(in_lanes, x_in);
            _mm_store_ps(out_lanes, out);
            for (int k = 0; k < 4; ++k)
                if (crowded_lanes & (1 << k)) out_lanes[k] = e(in_lanes[k]).y;
            out = _mm_load_ps(out_lanes);
        }
        return out;
    }
#endif
};

void linear_spline_evaluator::evaluate_y(const float* in, float* out, std::size_t count) const noexcept {
    if (!vector_ready_) {
        for (std::size_t i = 0; i < count; ++i) out[i] = (*this)(in[i]).y;
        return;
    }
    const linear_vector_path path{*this};
    std::size_t i = 0;
#ifdef __AVX2__
    for (; i + 4 <= count; i += 4) _mm_storeu_ps(out + i, path(_mm_loadu_ps(in + i)));
#endif
    for (; i < count; ++i) out[i] = path(in[i]);
}

void linear_spline_evaluator::evaluate_rgb(float* rgba, std::size_t pixels) const noexcept {
    if (!vector_ready_) {
        for (std::size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) rgba[4 * i + c] = (*this)(rgba[4 * i + c]).y;
        return;
    }
    const linear_vector_path path{*this};
    std::size_t i = 0;
#ifdef __AVX2__
    i = rgb_quads(rgba, pixels, path, path, path);
#endif
    for (; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) rgba[4 * i + c] = path(rgba[4 * i + c]);
}

}  // namespace math
