/*
 * Turns control points into one cubic per interval and evaluates the curve, either straight from
 * the points or through a prepared evaluator that gives the same bits. The spline derives slopes
 * and then coefficients on each evaluation; the evaluator's constructor does this once and, when
 * the data permits, also packs the cubics into buckets addressed by the segment index. Batch calls
 * test that readiness flag first: ready evaluators go through a path object that the shared walks
 * call with one, four or eight inputs, the others loop over operator(). Slopes, coefficients,
 * index and buckets must be built in that order, since each reads the one before.
 */
#include "maths/constrained_cubic_spline.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "maths/batch_walk.h"

#ifdef __AVX2__
#include "maths/simd.h"
#endif

namespace math {

// The two ends are compared in double and settled first, so the bisection only looks at interior
// points. It keeps lo < hi, with hi starting at n - 1, and stops when they are neighbours, so the
// result lies in 1 .. n - 1. A NaN x fails every comparison and ends at n - 1.
std::size_t constrained_cubic_spline<double>::find_interval(double x) const {
    const std::size_t n = points_.size();
    if (x >= points_[n - 1].x) return n - 1;
    if (points_[0].x >= x) return 1;
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        // The break is the point's x rounded to single precision, not the stored double. With a
        // point at 0.1, whose float is about 0.1000000015, a mapped x of exactly 0.1 still belongs
        // to the interval on the left. The evaluator's lookup has to use the same rounded breaks,
        // or results differ near a point.
        if (x < static_cast<double>(static_cast<float>(points_[mid].x)))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// An end slope is 3/2 of its secant minus half the slope of its inner neighbour. From three points
// on that neighbour is interior, so the recursion is one level deep; with two points the ends
// would call each other forever, hence the separate case.
double constrained_cubic_spline<double>::slope(std::size_t j) const {
    const std::vector<vector2<double>>& p = points_;
    const std::size_t n = p.size();
    if (n < 2) return 0.0;
    if (n == 2) {
        // Each end formula refers to the other end's slope; their common solution is the secant,
        // which keeps a two-point curve a straight line.
        return (p[1].y - p[0].y) / (p[1].x - p[0].x);
    }
    if (j == 0) return 3.0 * (p[1].y - p[0].y) / (2.0 * (p[1].x - p[0].x)) - slope(1) / 2.0;
    if (j == n - 1) return 3.0 * (p[n - 1].y - p[n - 2].y) / (2.0 * (p[n - 1].x - p[n - 2].x)) - slope(n - 2) / 2.0;

    const double left = (p[j].y - p[j - 1].y) / (p[j].x - p[j - 1].x);
    const double right = (p[j + 1].y - p[j].y) / (p[j + 1].x - p[j].x);
    // A flat or turning point gets slope 0; testing for zero secants first also keeps the
    // reciprocals below finite for ordinary values. Otherwise the harmonic mean leans to the
    // flatter side: secants 1 and 3 give 2 / (1/3 + 1) = 1.5, not 2.
    if (left == 0.0 || right == 0.0 || (left < 0.0) != (right < 0.0)) return 0.0;
    return 2.0 / (1.0 / right + 1.0 / left);
}

// Finds the second derivatives at both ends from the slopes and the rise, then solves for d, c, b
// and a in that order, each using the earlier ones. From (0, 0) to (1, 1) with both slopes 0, the
// second derivatives are 6 and -6, so d = -2, c = 3, b = 0, a = 0: y = 3x^2 - 2x^3.
cubic_coefficients constrained_cubic_spline<double>::interval_coefficients(std::size_t i) const {
    const double x0 = points_[i - 1].x;
    const double x1 = points_[i].x;
    const double y0 = points_[i - 1].y;
    const double s0 = slope(i - 1);
    const double s1 = slope(i);
    const double dx = x1 - x0;
    const double dy = points_[i].y - y0;

    // Single precision, as the curve kernels compute them.
    const float dx_f = static_cast<float>(dx);
    // The width is rounded before squaring, while the plain divisions by dx below stay in double.
    // Merging the two changes the low bits of the coefficients.
    const float dx2 = dx_f * dx_f;
    const float x0_f = static_cast<float>(x0);
    const float x1_f = static_cast<float>(x1);
    const float x0_sq = x0_f * x0_f;
    const float x1_sq = x1_f * x1_f;
    // A float cube overflows once |x| passes about 7e12. The coefficients then come out
    // non-finite, which keeps the evaluator off its vector path.
    const float x0_cu = x0_sq * x0_f;
    const float x1_cu = x1_sq * x1_f;
    const float squares_diff = x1_sq - x0_sq;
    const float cubes_diff = x1_cu - x0_cu;

    // Second derivatives at the two ends of the interval.
    const double f2_left = 6.0 * dy / dx2 - 2.0 * (2.0 * s0 + s1) / dx;
    const double f2_right = 2.0 * (2.0 * s1 + s0) / dx - 6.0 * dy / dx2;

    cubic_coefficients k;
    k.d = (f2_right - f2_left) / (6.0 * dx);
    k.c = (x1 * f2_left - x0 * f2_right) / (2.0 * dx);
    k.b = (dy - k.c * squares_diff - k.d * cubes_diff) / dx;
    k.a = y0 - k.b * x0 - k.c * x0_sq - k.d * x0_cu;
    return k;
}

// The x returned is the mapped one and is not clamped, even where y is held at an end. With a
// range of -1 to 3, an input of 0.5 becomes 4 * 0.5 - 1 = 1.
vector2<double> constrained_cubic_spline<double>::evaluate(float x_in) const {
    // The points themselves, not count_, say how many there are.
    const std::size_t n = points_.size();
    if (n == 0) return {0.0, 0.0};
    double x = x_in;
    if (normalized_input_) x = (range_b_ - range_a_) * x + range_a_;
    if (n == 1 || x <= points_[0].x) return {x, points_[0].y};
    if (x >= points_[n - 1].x) return {x, points_[n - 1].y};
    return {x, interval_coefficients(find_interval(x))(x)};
}

constrained_cubic_evaluator::constrained_cubic_evaluator(const constrained_cubic_spline<double>& spline)
    : range_a_(spline.range().x), range_b_(spline.range().y), normalized_input_(spline.normalized_input()) {
    const std::vector<vector2<double>>& p = spline.points();
    const std::size_t n = p.size();
    xs_.reserve(n);
    xs_single_.reserve(n);
    for (const vector2<double>& point : p) {
        xs_.push_back(point.x);
        xs_single_.push_back(static_cast<float>(point.x));
        // Written as a negated <= so that a NaN counts as out of order too. Equal neighbours pass,
        // which matters because distinct doubles can round to the same float.
        if (xs_single_.size() > 1 && !(xs_single_[xs_single_.size() - 2] <= xs_single_.back())) ascending_ = false;
    }
    if (n == 0) return;
    first_y_ = p[0].y;
    last_y_ = p[n - 1].y;
    coefficients_.reserve(n - 1);
    for (std::size_t i = 1; i < n; ++i) coefficients_.push_back(spline.interval_coefficients(i));

    const auto finite = [](double v) { return std::isfinite(v); };
    // The index is built only over finite, ascending x and at least two points. Returning here
    // leaves vector_ready_ false, and operator() then searches without the index.
    if (!ascending_ || n < 2 || !std::all_of(xs_single_.begin(), xs_single_.end(), finite)) return;
    index_ = segment_index(xs_single_.data(), n);
    // Finite coefficients are required because a NaN in a is the mark of a crowded bucket. Two
    // points with the same x divide by a zero width and are turned away here.
    vector_ready_ =
        index_.ready() && std::all_of(coefficients_.begin(), coefficients_.end(), [&](const cubic_coefficients& k) {
            return finite(k.a) && finite(k.b) && finite(k.c) && finite(k.d);
        });
    if (!vector_ready_) return;
    buckets_.resize(index_.bucket_count());
    index_.for_each_bucket([&](std::size_t b, std::size_t r, float next) {
        // Both cubics get the NaN, since the eight-input path looks only at the one it selected by
        // the break.
        if (r == 0) {
            const double nan = std::numeric_limits<double>::quiet_NaN();
            buckets_[b] = {{nan, 0.0, 0.0, 0.0}, {nan, 0.0, 0.0, 0.0}, next};
            return;
        }
        // r is the interval holding the inputs below the break, so its cubic is at r - 1 and the
        // following interval's at r. The last interval has no successor and is stored twice: with
        // n = 4 and r = 3, both are coefficients_[2].
        buckets_[b] = {coefficients_[r - 1], coefficients_[r + 1 < n ? r : r - 1], next};
    });
}

// The batch methods' view of an evaluator that is vector_ready_: the operations of operator(), in
// the same order, for an input whose interval the index finds at once (the input widened and
// mapped in double, the chain of fused multiply-adds, the first y at or below the first x and the
// last y at or above the last x), rounded to single precision. Inputs in a crowded bucket take
// operator().
struct cubic_vector_path {
    using bucket_cubics = constrained_cubic_evaluator::bucket_cubics;
    // The path borrows the evaluator and its bucket array, so it must not outlive or span a change
    // to either. Taking front() and back() below relies on vector_ready_, which implies at least
    // two points.
    const constrained_cubic_evaluator& e;
    segment_index::lookup find = e.index_.view();
    const bucket_cubics* buckets = e.buckets_.data();
    double first_x = e.xs_.front();
    double last_x = e.xs_.back();
    double first_y = e.first_y_;
    double last_y = e.last_y_;
    double range_a = e.range_a_;
    double range_width = e.range_b_ - e.range_a_;
    bool normalized = e.normalized_input_;

    float operator()(float x_in) const noexcept {
        double x = x_in;
        if (normalized) x = range_width * x + range_a;
        const bucket_cubics& g = buckets[find.bucket(x)];
        if (g.first.a != g.first.a) [[unlikely]]
            return static_cast<float>(e(x_in).y);
        // A bucket without a break has NaN as next, so the comparison is false and the first cubic
        // is used. The cubic is computed even beyond the ends, where the next two selects discard
        // it.
        double y = (x >= g.next ? g.second : g.first)(x);
        y = x >= last_x ? last_y : y;
        return static_cast<float>(x <= first_x ? first_y : y);
    }

#ifdef __AVX2__
    // The four coefficients of four cubics (one row of a, b, c, d each) as a, b, c and d of four
    // lanes.
    struct columns {
        __m256d a, b, c, d;
    };
    // Unpacking works inside each 128-bit half, so a and c share one vector, b and d the other.
    // Joining the low halves then gives a and b, the high halves c and d.
    static columns transpose(__m256d k0, __m256d k1, __m256d k2, __m256d k3) noexcept {
        const __m256d ac01 = _mm256_unpacklo_pd(k0, k1),
                      bd01 = _mm256_unpackhi_pd(k0, k1);  // a0 a1 c0 c1 / b0 b1 d0 d1
        const __m256d ac23 = _mm256_unpacklo_pd(k2, k3), bd23 = _mm256_unpackhi_pd(k2, k3);
        return {_mm256_permute2f128_pd(ac01, ac23, 0x20), _mm256_permute2f128_pd(bd01, bd23, 0x20),
                _mm256_permute2f128_pd(ac01, ac23, 0x31), _mm256_permute2f128_pd(bd01, bd23, 0x31)};
    }

    __m128 operator()(const __m128 x_in) const noexcept {
        __m256d x = _mm256_cvtps_pd(x_in);
        if (normalized) x = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(range_width), x), _mm256_set1_pd(range_a));
        // Each lane's two cubics in two loads, and its break.
        static_assert(sizeof(cubic_coefficients) == 4 * sizeof(double));
        alignas(32) std::uint64_t at[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), find.bucket4(x));
        const bucket_cubics* g[4] = {&buckets[at[0]], &buckets[at[1]], &buckets[at[2]], &buckets[at[3]]};
        const auto first = [&](int lane) { return _mm256_loadu_pd(&g[lane]->first.a); };
        const auto second = [&](int lane) { return _mm256_loadu_pd(&g[lane]->second.a); };
        const columns k1 = transpose(first(0), first(1), first(2), first(3));
        const columns k2 = transpose(second(0), second(1), second(2), second(3));
        const __m256d next = _mm256_setr_pd(g[0]->next, g[1]->next, g[2]->next, g[3]->next);
        // The ordered comparison is false for a NaN break, choosing the first cubic as the
        // one-input form does.
        const __m256d after = _mm256_cmp_pd(x, next, _CMP_GE_OQ);
        const __m256d a = _mm256_blendv_pd(k1.a, k2.a, after), b = _mm256_blendv_pd(k1.b, k2.b, after);
        const __m256d c = _mm256_blendv_pd(k1.c, k2.c, after), d = _mm256_blendv_pd(k1.d, k2.d, after);
        __m256d y = _mm256_fmadd_pd(_mm256_fmadd_pd(_mm256_fmadd_pd(d, x, c), x, b), x, a);
        y = _mm256_blendv_pd(y, _mm256_set1_pd(last_y), _mm256_cmp_pd(x, _mm256_set1_pd(last_x), _CMP_GE_OQ));
        y = _mm256_blendv_pd(y, _mm256_set1_pd(first_y), _mm256_cmp_pd(x, _mm256_set1_pd(first_x), _CMP_LE_OQ));
        __m128 out = _mm256_cvtpd_ps(y);
        const int crowded_lanes = _mm256_movemask_pd(_mm256_cmp_pd(k1.a, k1.a, _CMP_UNORD_Q));
        // The fallback receives x_in, not x: operator() applies the input mapping itself, and
        // passing x would map it twice.
        if (crowded_lanes != 0) [[unlikely]]
            out = replace_lanes(x_in, out, crowded_lanes, [this](float v) { return static_cast<float>(e(v).y); });
        return out;
    }
#endif

#ifdef __AVX512F__
    // Eight inputs: each lane's break first, then only the cubic the lane falls in, one row load
    // per lane, the eight rows turned into columns of a, b, c and d.
    [[gnu::always_inline]] __m256 operator()(const __m256 x_in) const noexcept {
        __m512d x = _mm512_cvtps_pd(x_in);
        if (normalized) x = _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(range_width), x), _mm512_set1_pd(range_a));
        // The loads below address buckets as a flat run of doubles, so the layout is pinned: first
        // at 0, second at 4, next at 8. A new or reordered member must change these offsets too.
        static_assert(sizeof(bucket_cubics) == 9 * sizeof(double) &&
                      offsetof(bucket_cubics, second) == 4 * sizeof(double) &&
                      offsetof(bucket_cubics, next) == 8 * sizeof(double));
        const __m512i bucket = find.bucket8(x);
        const __m512i word = _mm512_add_epi64(_mm512_slli_epi64(bucket, 3), bucket);  // nine doubles a bucket
        alignas(64) std::uint64_t at[8];
        _mm512_store_si512(at, word);
        const double* base = reinterpret_cast<const double*>(buckets);
        const auto next_of = [&](int k) { return base[at[k] + 8]; };
        const __m512d next = _mm512_setr_pd(next_of(0), next_of(1), next_of(2), next_of(3), next_of(4), next_of(5),
                                            next_of(6), next_of(7));
        const __mmask8 after = _mm512_cmp_pd_mask(x, next, _CMP_GE_OQ);
        // Lanes at or past their break step four doubles on, to the second cubic. Bucket 5 starts
        // at word 45, has its break at 53, and is read from 45 or 49.
        _mm512_store_si512(at, _mm512_mask_add_epi64(word, after, word, _mm512_set1_epi64(4)));
        const double* const rows[8] = {base + at[0], base + at[1], base + at[2], base + at[3],
                                       base + at[4], base + at[5], base + at[6], base + at[7]};
        const auto [a, b, c, d] = columns_of_rows(rows);
        __m512d y = _mm512_fmadd_pd(_mm512_fmadd_pd(_mm512_fmadd_pd(d, x, c), x, b), x, a);
        y = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(x, _mm512_set1_pd(last_x), _CMP_GE_OQ), y, _mm512_set1_pd(last_y));
        y = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(x, _mm512_set1_pd(first_x), _CMP_LE_OQ), y,
                                 _mm512_set1_pd(first_y));
        __m256 out = _mm512_cvtpd_ps(y);
        // Both cubics of a crowded bucket start with a NaN.
        const __mmask8 crowded = _mm512_cmp_pd_mask(a, a, _CMP_UNORD_Q);
        if (crowded != 0) [[unlikely]]
            out = replace_lanes(x_in, out, crowded, [this](float v) { return static_cast<float>(e(v).y); });
        return out;
    }
#endif
};

// In-place use works because each block is read before it is written. When ready, 15 values go as
// 8 + 4 + 3 with AVX-512, or 4 + 4 + 4 + 3 with AVX2 alone.
void constrained_cubic_evaluator::evaluate_y(const float* in, float* out, std::size_t count) const noexcept {
    if (!vector_ready_) {
        for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>((*this)(in[i]).y);
        return;
    }
    walk_values(cubic_vector_path{*this}, in, out, count);
}

void constrained_cubic_evaluator::evaluate_rgb(float* rgba, std::size_t pixels) const noexcept {
    evaluate_rgb(*this, *this, *this, rgba, pixels);
}

void constrained_cubic_evaluator::evaluate_rgb(const constrained_cubic_evaluator& red,
                                               const constrained_cubic_evaluator& green,
                                               const constrained_cubic_evaluator& blue, float* rgba,
                                               std::size_t pixels) noexcept {
    const constrained_cubic_evaluator* curves[3] = {&red, &green, &blue};
    // The channels share one walk, so a single curve that is not ready sends all three through
    // operator(). The index 4 * i + c stops at c = 2, which leaves alpha untouched.
    if (!red.vector_ready_ || !green.vector_ready_ || !blue.vector_ready_) {
        for (std::size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c) rgba[4 * i + c] = static_cast<float>((*curves[c])(rgba[4 * i + c]).y);
        return;
    }
    walk_rgb(cubic_vector_path{red}, cubic_vector_path{green}, cubic_vector_path{blue}, rgba, pixels);
}

}  // namespace math
