#pragma once
// Constant-time segment lookup for per-pixel spline evaluation over ascending breakpoints.
//
// The segment end of an input t is the first j in [1, n - 2] with t < breaks[j], else n - 1 (the
// rule of the spline routines: below the second break the first segment, beyond the last interior
// break the last one; a NaN t gives n - 1). The breaks are single-precision values (the splines'
// control x as given, or as their search rounds them) and t is a double. The index answers the
// rule without a data-dependent search for almost every input:
//
// A bucket number b(t) is made from t with a fixed chain of rounded operations (add an offset,
// clamp, take the bits of the positive double, shift), so b is a monotone function of t. Every
// break j is put in bucket b(breaks[j]) by the very same chain. Monotonicity makes the lookup
// exact without margins: b(t) > b(breaks[j]) implies t > breaks[j], and b(t) < b(breaks[j])
// implies t < breaks[j]. So for an input in a bucket that holds no break, the segment end is the
// first break in a later bucket; in a bucket that holds one break j, it is j or j + 1 by one
// comparison. Only buckets holding two breaks or more need the bisection.
//
// The offset chooses how the buckets spread: a large one makes them even in t (tables sampled at
// even steps, as a code-value axis is), a small one makes them even in the logarithm of
// t - breaks[0] (tables whose breaks crowd towards their start, as a linear-light axis does). The
// constructor tries a few and keeps the one that leaves fewest breaks sharing a bucket.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "maths/interval_search.h"

#ifdef __AVX2__
#include "maths/simd.h"
#endif

namespace math {

class segment_index {
public:
    // The lookup itself, a small value to keep in registers through a loop over many inputs.
    struct lookup {
        // Per bucket: the segment start j in the low 32 bits (0 for a crowded bucket), the bits of
        // the break it is compared with in the high 32 (a NaN where none is).
        const std::uint64_t* buckets;
        const float* breaks;
        std::size_t n;
        double offset;
        double lo;
        double hi;
        std::uint64_t lo_bits;
        unsigned shift;

        // Bucket number of t; NaN and everything beyond the last interior break share the top one.
        std::size_t bucket(double t) const noexcept {
            double u = t + offset;
            u = u < hi ? u : hi;
            u = u > lo ? u : lo;
            return static_cast<std::size_t>((std::bit_cast<std::uint64_t>(u) - lo_bits) >> shift);
        }

        // The segment end of t, or 0 when t's bucket is crowded (holds two breaks or more).
        std::size_t quick(double t) const noexcept {
            const std::uint64_t entry = buckets[bucket(t)];
            const double next = std::bit_cast<float>(static_cast<std::uint32_t>(entry >> 32));
            return static_cast<std::uint32_t>(entry) + (t >= next ? 1 : 0);
        }

        // The segment end of t.
        std::size_t operator()(double t) const noexcept {
            const std::size_t r = quick(t);
            return r != 0 ? r : first_above(breaks, n, t);
        }

#ifdef __AVX2__
        // bucket() of four inputs, one per 64-bit lane, with the same operations.
        __m256i bucket4(__m256d t) const noexcept {
            __m256d u = _mm256_add_pd(t, _mm256_set1_pd(offset));
            u = _mm256_min_pd(u, _mm256_set1_pd(hi));  // u < hi ? u : hi, NaN to hi
            u = _mm256_max_pd(u, _mm256_set1_pd(lo));  // u > lo ? u : lo
            const __m256i key =
                _mm256_sub_epi64(_mm256_castpd_si256(u), _mm256_set1_epi64x(static_cast<long long>(lo_bits)));
            return _mm256_srl_epi64(key, _mm_cvtsi32_si128(static_cast<int>(shift)));
        }

        // quick() of four inputs, one per 64-bit lane, with the same operations.
        __m256i quick4(__m256d t) const noexcept {
            // Four loads beat a gather instruction on some processors and match it on others.
            alignas(32) std::uint64_t at[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), bucket4(t));
            const __m256i entry =
                _mm256_setr_epi64x(static_cast<long long>(buckets[at[0]]), static_cast<long long>(buckets[at[1]]),
                                   static_cast<long long>(buckets[at[2]]), static_cast<long long>(buckets[at[3]]));
            const __m256i start = _mm256_and_si256(entry, _mm256_set1_epi64x(0xffffffff));
            // The four breaks (high halves) side by side, widened.
            const __m256i highs = _mm256_permutevar8x32_epi32(entry, _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6));
            const __m256d next = _mm256_cvtps_pd(_mm256_castps256_ps128(_mm256_castsi256_ps(highs)));
            // t >= next is all ones (-1) where true: subtracting it adds one.
            return _mm256_sub_epi64(start, _mm256_castpd_si256(_mm256_cmp_pd(t, next, _CMP_GE_OQ)));
        }
#endif
#ifdef __AVX512F__
        // bucket() of eight inputs, one per 64-bit lane, with the same operations.
        __m512i bucket8(__m512d t) const noexcept {
            __m512d u = _mm512_add_pd(t, _mm512_set1_pd(offset));
            u = _mm512_min_pd(u, _mm512_set1_pd(hi));  // u < hi ? u : hi, NaN to hi
            u = _mm512_max_pd(u, _mm512_set1_pd(lo));  // u > lo ? u : lo
            const __m512i key =
                _mm512_sub_epi64(_mm512_castpd_si512(u), _mm512_set1_epi64(static_cast<long long>(lo_bits)));
            return _mm512_srl_epi64(key, _mm_cvtsi32_si128(static_cast<int>(shift)));
        }
#endif
    };

    // An index that is not ready(): callers use their own search.
    segment_index() = default;
    // breaks: n >= 2 finite floats in ascending order (the caller checks). Only breaks[1] to
    // breaks[n - 2] decide segments; breaks[0] anchors the bucket spread.
    segment_index(const float* breaks, std::size_t n);

    bool ready() const noexcept { return !buckets_.empty(); }

    // The lookup over this index's tables (valid while the index lives and is not changed).
    lookup view() const noexcept {
        return {buckets_.data(), breaks_.data(), breaks_.size(), offset_, lo_, hi_, lo_bits_, shift_};
    }

    std::size_t bucket(double t) const noexcept { return view().bucket(t); }
    // The segment end of t (the index must be ready()).
    std::size_t operator()(double t) const noexcept { return view()(t); }

    // Calls visit(b, j, next) for every bucket b in order: j the segment end of an input of the
    // bucket below its break (0 for a crowded bucket), next that break (NaN when it holds none).
    template <class Visit>
    void for_each_bucket(Visit&& visit) const {
        for (std::size_t b = 0; b < buckets_.size(); ++b)
            visit(b, static_cast<std::size_t>(static_cast<std::uint32_t>(buckets_[b])),
                  std::bit_cast<float>(static_cast<std::uint32_t>(buckets_[b] >> 32)));
    }

    // How many buckets there are.
    std::size_t bucket_count() const noexcept { return buckets_.size(); }

private:
    // buckets_[b], low half: the first j in [1, n - 2] whose break lies in bucket b or later
    // (n - 1 when none), or 0 when bucket b holds two breaks or more (crowded). High half:
    // breaks[j] for j in [1, n - 2], else a NaN (no comparison succeeds), so an input compares
    // with the one break its bucket may hold, and a crowded input's quick() stays 0.
    std::vector<std::uint64_t> buckets_;
    std::vector<float> breaks_;
    double offset_ = 0.0;
    double lo_ = 1.0;
    double hi_ = 1.0;
    std::uint64_t lo_bits_ = 0;
    unsigned shift_ = 0;
};

}  // namespace math
