#include "maths/segment_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace math {

namespace {

// Buckets per break aimed at, and the bounds of the table size: a few buckets per segment keep
// two breaks from sharing one on evenly spread tables, and the tables built on the index (up to
// 32 bytes a bucket) stay within the second-level cache.
constexpr std::size_t kBucketsPerBreak = 4;
constexpr std::size_t kMinBuckets = 256;
constexpr std::size_t kMaxBuckets = 16384;

// Spreads tried, as powers of two below the smallest power of two at or above the breaks' span:
// 0 is even in t, larger ones ever more logarithmic near the first break.
constexpr int kSpreads[] = {0, 2, 4, 7, 10, 14, 19};
constexpr std::size_t kSampledPairs = 512;

}  // namespace

segment_index::segment_index(const float* breaks, std::size_t n) {
    if (n < 2 || n - 1 > std::numeric_limits<std::uint32_t>::max()) return;
    const std::size_t last = n - 2;  // the last interior break (none when n == 2)
    const double first_x = breaks[0];
    const double last_x = n > 2 ? breaks[last] : breaks[0];
    const double span = last_x - first_x;
    const double widest = span > 0.0 && std::isfinite(span) ? std::exp2(std::ceil(std::log2(span))) : 1.0;
    const std::size_t target = std::clamp(kBucketsPerBreak * n, kMinBuckets, kMaxBuckets);

    // Sets up the bucket chain for the spread c; false when it cannot hold the breaks.
    const auto configure = [&](double c) {
        offset_ = c - first_x;
        lo_ = c;
        lo_bits_ = std::bit_cast<std::uint64_t>(lo_);
        const double u_last = std::max(last_x + offset_, lo_);
        if (!std::isfinite(offset_) || !std::isfinite(u_last) || !(lo_ > 0.0)) return false;
        const std::uint64_t key_last = std::bit_cast<std::uint64_t>(u_last) - lo_bits_;
        shift_ = 0;
        while ((key_last >> shift_) + 2 > target) ++shift_;
        const std::uint64_t top = (key_last >> shift_) + 1;
        hi_ = std::bit_cast<double>(lo_bits_ + (top << shift_));
        return std::isfinite(hi_);
    };
    // Interior breaks that share their bucket with the break before them, counted over at most
    // kSampledPairs pairs spread through the table (it only has to rank the spreads).
    const std::size_t stride = std::max<std::size_t>(1, n / kSampledPairs);
    const auto shared = [&] {
        std::size_t count = 0;
        for (std::size_t j = 2; j <= last; j += stride) count += bucket(breaks[j - 1]) == bucket(breaks[j]);
        return count;
    };

    double best = 0.0;
    std::size_t best_shared = std::numeric_limits<std::size_t>::max();
    for (int spread : kSpreads) {
        const double c = std::ldexp(widest, -spread);
        if (!configure(c)) continue;
        const std::size_t s = shared();
        if (s < best_shared) {
            best = c;
            best_shared = s;
        }
        if (s == 0) break;
    }
    if (best_shared == std::numeric_limits<std::size_t>::max()) return;
    configure(best);

    breaks_.assign(breaks, breaks + n);
    const std::size_t count = bucket(std::numeric_limits<double>::infinity()) + 1;
    buckets_.resize(count);
    const auto entry = [&](std::size_t j) {
        const float next = j >= 1 && j <= last ? breaks[j] : std::numeric_limits<float>::quiet_NaN();
        return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(next)) << 32) | j;
    };
    std::size_t j = 1;  // the first interior break in the current bucket or later
    std::size_t bj = j <= last ? bucket(breaks[j]) : count;
    std::size_t bk = j + 1 <= last ? bucket(breaks[j + 1]) : count;
    for (std::size_t b = 0; b < count; ++b) {
        while (j <= last && bj < b) {
            ++j;
            bj = bk;
            bk = j + 1 <= last ? bucket(breaks[j + 1]) : count;
        }
        if (j > last)
            buckets_[b] = entry(n - 1);
        else if (bj == b && bk == b)
            buckets_[b] = entry(0);
        else
            buckets_[b] = entry(j);
    }
}

}  // namespace math
