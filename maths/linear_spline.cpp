/*
 * Turns control points into double-precision tables and evaluates the piecewise-linear curve
 * through them, singly or in batches. Both set_points overloads must refill the tables, because
 * evaluate reads nothing else about the points. An evaluator copies those tables, adds slopes and,
 * when the control x allow it, one 32-byte record per bucket of its index. The batch methods then
 * go through linear_vector_path, which finds a segment with one record load and hands the inputs
 * it cannot settle to operator(). Without those records, each input takes operator() directly.
 */
#include "maths/linear_spline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "maths/batch_walk.h"

#ifdef __AVX2__
#include "maths/simd.h"
#endif

#include "maths/spline_routines.h"

namespace math {

std::size_t linear_spline<float>::set_points(const std::vector<vector2<float>>& points) {
    abstract_spline<float>::set_points(points);
    fill_tables();
    return count_;
}

// The address test covers a spline handed its own points_: a self-move could leave the vector
// without its contents. count_ has to be set before fill_tables, which sizes the tables by it.
std::size_t linear_spline<float>::set_points(std::vector<vector2<float>>&& points) {
    if (&points != &points_) points_ = std::move(points);
    count_ = points_.size();
    fill_tables();
    return count_;
}

void linear_spline<float>::swap(linear_spline& other) noexcept {
    points_.swap(other.points_);
    std::swap(count_, other.count_);
    std::swap(range_a_, other.range_a_);
    std::swap(range_b_, other.range_b_);
    std::swap(normalized_input_, other.normalized_input_);
    xs_.swap(other.xs_);
    ys_.swap(other.ys_);
}

void linear_spline<float>::fill_tables() {
    xs_.resize(count_);
    ys_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) {
        xs_[i] = points_[i].x;
        ys_[i] = points_[i].y;
    }
}

vector2<float> linear_spline<float>::evaluate(float x) const {
    // The tables, not count_, say how many points there are: a moved-from spline keeps its points
    // and count but has empty tables, and must not read past them.
    const std::size_t n = xs_.size();
    if (n == 0) return {0.0f, 0.0f};
    // With the range (-1, 3), an input of 0.5 becomes 4 * 0.5 - 1 = 1. The mapped x is also the x
    // returned, except for a single point.
    if (normalized_input_) x = (range_b_ - range_a_) * x + range_a_;
    if (n == 1) return {static_cast<float>(xs_[0]), static_cast<float>(ys_[0])};
    const double t = x;
    double y = ys_[0];
    // Below the first point y keeps the first y it was set to. The negated test also sends a NaN
    // to the routine instead of giving it that held value.
    if (!(t < xs_[0])) {
        double slope = 0.0;
        spline_linear_val(static_cast<int>(n), xs_.data(), ys_.data(), t, &y, &slope);
    }
    return {x, static_cast<float>(y)};
}

// The tables are copied, so later changes to the spline do not reach the evaluator. slopes_ is
// sized from xs_, which relies on xs_ being declared first.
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
            // A segment of zero width keeps slope 0, avoiding a division by zero. The points (0,
            // 0), (1, 2), (3, 3) give slopes 2 for r = 1 and 0.5 for r = 2.
            if (xs_[r] != xs_[l]) slopes_[r] = (ys_[r] - ys_[l]) / (xs_[r] - xs_[l]);
            // Written as a negation so that a NaN x also clears ascending_; equal neighbours still
            // count as ascending.
            if (!(xs_[l] <= xs_[r])) ascending_ = false;
        }
        xs_finite = xs_finite && std::isfinite(xs_[r]);
        all_finite = all_finite && std::isfinite(xs_[r]) && std::isfinite(ys_[r]) && std::isfinite(slopes_[r]);
    }
    // Returning here leaves index_ not ready, so segment_end falls back to the bisection for
    // ascending x or to the scan for unordered ones.
    if (!ascending_ || !xs_finite || n < 2) return;
    // Narrowing back to float loses nothing, since the tables hold widened floats; breaks and
    // table x therefore compare alike.
    const std::vector<float> breaks(xs_.begin(), xs_.end());
    index_ = segment_index(breaks.data(), n);
    vector_ready_ = index_.ready() && all_finite;
    if (!vector_ready_) return;
    // A last segment of zero width gives its right-hand y, which the vector path does not do: its
    // inputs are left to operator() like those of crowded buckets. (Inside the table, the two ends
    // of a zero-width segment share a bucket, so it is crowded already.)
    const bool flat_end = !(xs_[n - 1] > xs_[n - 2]);
    buckets_.resize(index_.bucket_count());
    index_.for_each_bucket([&](std::size_t b, std::size_t r, float next) {
        // r == 0 is the index's mark for a bucket with two or more breaks. With a flat end, r = n
        // - 1 is the flat segment itself and r = n - 2 can step into it: for x = 0, 1, 2, 2 the
        // buckets with r of 2 or 3 are excluded and r = 1 stays.
        if (r == 0 || (flat_end && r + 1 >= n - 1)) {
            const double nan = std::numeric_limits<double>::quiet_NaN();
            buckets_[b] = {next, 0.0f, 0.0f, 0.0f, nan, nan};
            return;
        }
        // The last segment has no successor, so it stands in for its own second segment and the
        // index stays inside the tables. For the points (0, 0), (1, 2), (3, 3), r = 1 gives next
        // 1, left end (0, 0), y_next 2 and slopes 2 and 0.5.
        const std::size_t after = r + 1 < n ? r + 1 : r;
        buckets_[b] = {next,
                       static_cast<float>(xs_[r - 1]),
                       static_cast<float>(ys_[r - 1]),
                       static_cast<float>(ys_[after - 1]),
                       slopes_[r],
                       slopes_[after]};
    });
}

// The batch methods' view of an evaluator that is vector_ready_: the operations of operator(), in
// the same order, for an input whose segment the index finds at once (the input mapping in
// single precision, (t - x[l]) * slope[r] + y[l] in double, y[0] below the first x). Inputs in a
// crowded bucket take operator().
struct linear_vector_path {
    using bucket_segments = linear_spline_evaluator::bucket_segments;
    // The path refers to the evaluator and its buckets without owning them, so it must not outlive
    // the evaluator.
    const linear_spline_evaluator& e;
    segment_index::lookup find = e.index_.view();
    const bucket_segments* buckets = e.buckets_.data();
    double x0 = e.xs_[0];
    double y0 = e.ys_[0];
    float range_a = e.range_a_;
    float range_width = e.range_b_ - e.range_a_;
    bool normalized = e.normalized_input_;

    float operator()(float x_in) const noexcept {
        const float x = normalized ? range_width * x_in + range_a : x_in;
        const double t = x;
        const bucket_segments& g = buckets[find.bucket(t)];
        // Only a NaN differs from itself, so this detects the crowded mark. The fallback gets
        // x_in, not x, because operator() applies the input mapping itself.
        if (g.slope != g.slope) [[unlikely]]
            return e(x_in).y;
        // An input equal to the break belongs to the second segment, as in segment_end, where t <
        // xs[j] must hold to stop. A NaN next compares false and keeps the first segment.
        const bool after = t >= static_cast<double>(g.next);
        const double x_left = after ? g.next : g.x_left;
        const double y_left = after ? g.y_next : g.y_left;
        const double slope = after ? g.slope_next : g.slope;
        const double y = (t - x_left) * slope + y_left;
        // A NaN t fails this comparison and so returns the NaN computed in y, not y0.
        return static_cast<float>(t < x0 ? y0 : y);
    }

#ifdef __AVX2__
    __m128 operator()(const __m128 x_in) const noexcept {
        const __m128 x =
            normalized ? _mm_add_ps(_mm_mul_ps(_mm_set1_ps(range_width), x_in), _mm_set1_ps(range_a)) : x_in;
        const __m256d t = _mm256_cvtps_pd(x);
        // One 32-byte load per lane, then the four rows turned into columns: (next, x_left) and
        // (y_left, y_next) pairs of floats, slope and slope_next.
        static_assert(sizeof(bucket_segments) == 32);
        alignas(32) std::uint64_t at[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), find.bucket4(t));
        const auto row = [&](int k) { return _mm256_loadu_pd(reinterpret_cast<const double*>(&buckets[at[k]])); };
        const __m256d k0 = row(0), k1 = row(1), k2 = row(2), k3 = row(3);
        // Unpacking works within 128-bit halves: lo01 holds the (next, x_left) words of rows 0 and
        // 1, then their slopes; hi01 holds the y words, then the slope_next values. Selector 0x20
        // below joins the low halves and 0x31 the high ones.
        const __m256d lo01 = _mm256_unpacklo_pd(k0, k1), hi01 = _mm256_unpackhi_pd(k0, k1);
        const __m256d lo23 = _mm256_unpacklo_pd(k2, k3), hi23 = _mm256_unpackhi_pd(k2, k3);
        // Even floats go to the low half and odd ones to the high half, separating next from
        // x_left and y_left from y_next.
        const __m256i halves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const __m256 next_x =
            _mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_permute2f128_pd(lo01, lo23, 0x20)), halves);
        const __m256 ys = _mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_permute2f128_pd(hi01, hi23, 0x20)), halves);
        const __m256d slope = _mm256_permute2f128_pd(lo01, lo23, 0x31);
        const __m256d slope_next = _mm256_permute2f128_pd(hi01, hi23, 0x31);
        const __m256d next = _mm256_cvtps_pd(_mm256_castps256_ps128(next_x));
        // The ordered comparison is false for NaN, matching the scalar test; the blends take their
        // second operand where it is true.
        const __m256d after = _mm256_cmp_pd(t, next, _CMP_GE_OQ);
        const __m256d x_left = _mm256_blendv_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(next_x, 1)), next, after);
        const __m256d y_left = _mm256_blendv_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(ys)),
                                                _mm256_cvtps_pd(_mm256_extractf128_ps(ys, 1)), after);
        __m256d y =
            _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(t, x_left), _mm256_blendv_pd(slope, slope_next, after)), y_left);
        y = _mm256_blendv_pd(y, _mm256_set1_pd(y0), _mm256_cmp_pd(t, _mm256_set1_pd(x0), _CMP_LT_OQ));
        __m128 out = _mm256_cvtpd_ps(y);
        // Crowded lanes hold meaningless values up to this point; each set bit has its lane
        // recomputed from the unmapped input.
        const int crowded_lanes = _mm256_movemask_pd(_mm256_cmp_pd(slope, slope, _CMP_UNORD_Q));
        if (crowded_lanes != 0) [[unlikely]]
            out = replace_lanes(x_in, out, crowded_lanes, [this](float v) { return e(v).y; });
        return out;
    }
#endif

#ifdef __AVX512F__
    // Eight inputs: each lane's bucket row (four 64-bit words: (next, x_left), (y_left, y_next),
    // slope, slope_next) in one load, the eight rows then turned into four columns.
    [[gnu::always_inline]] __m256 operator()(const __m256 x_in) const noexcept {
        const __m256 x = normalized
                             ? _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(range_width), x_in), _mm256_set1_ps(range_a))
                             : x_in;
        const __m512d t = _mm512_cvtps_pd(x);
        static_assert(sizeof(bucket_segments) == 32);
        alignas(64) std::uint64_t at[8];
        _mm512_store_si512(at, find.bucket8(t));
        const auto row = [&](int k) { return reinterpret_cast<const double*>(&buckets[at[k]]); };
        const double* const rows[8] = {row(0), row(1), row(2), row(3), row(4), row(5), row(6), row(7)};
        const auto [head_words, y_words, slope, slope_next] = columns_of_rows(rows);
        const __m512i heads = _mm512_castpd_si512(head_words), ys = _mm512_castpd_si512(y_words);
        // Narrowing to 32 bits keeps the low half of each word, the member stored first (next,
        // y_left); high_floats shifts the other one down beforehand.
        const auto low_floats = [](__m512i v) {
            return _mm512_cvtps_pd(_mm256_castsi256_ps(_mm512_cvtepi64_epi32(v)));
        };
        const auto high_floats = [&](__m512i v) { return low_floats(_mm512_srli_epi64(v, 32)); };
        const __m512d next = low_floats(heads);
        const __mmask8 after = _mm512_cmp_pd_mask(t, next, _CMP_GE_OQ);
        const __m512d x_left = _mm512_mask_blend_pd(after, high_floats(heads), next);
        const __m512d y_left = _mm512_mask_blend_pd(after, low_floats(ys), high_floats(ys));
        const __m512d slope_of_lane = _mm512_mask_blend_pd(after, slope, slope_next);
        __m512d y = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(t, x_left), slope_of_lane), y_left);
        y = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(t, _mm512_set1_pd(x0), _CMP_LT_OQ), y, _mm512_set1_pd(y0));
        __m256 out = _mm512_cvtpd_ps(y);
        const __mmask8 crowded = _mm512_cmp_pd_mask(slope, slope, _CMP_UNORD_Q);
        if (crowded != 0) [[unlikely]]
            out = replace_lanes(x_in, out, crowded, [this](float v) { return e(v).y; });
        return out;
    }
#endif
};

void linear_spline_evaluator::evaluate_y(const float* in, float* out, std::size_t count) const noexcept {
    if (!vector_ready_) {
        for (std::size_t i = 0; i < count; ++i) out[i] = (*this)(in[i]).y;
        return;
    }
    walk_values(linear_vector_path{*this}, in, out, count);
}

void linear_spline_evaluator::evaluate_rgb(float* rgba, std::size_t pixels) const noexcept {
    if (!vector_ready_) {
        // Stopping at c < 3 skips the alpha at 4 * i + 3.
        for (std::size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) rgba[4 * i + c] = (*this)(rgba[4 * i + c]).y;
        return;
    }
    const linear_vector_path path{*this};
    walk_rgb(path, path, path, rgba, pixels);
}

}  // namespace math
