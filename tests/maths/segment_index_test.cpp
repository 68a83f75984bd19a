/*
 * Checks a bucketed search for the spline segment that holds an input against a plain linear scan.
 * The index maps an input to a bucket, which either stores the answer or is marked as crowded, so
 * that a bisection must finish the search. Tables with awkward spacing and probes around each
 * break test both routes, and separate tests cover bucket order, crowding and too few breaks.
 * Where AVX2 is enabled, the four-lane lookup is held to the same scan.
 */
#include "maths/segment_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/maths/spline_probes.h"

using math::segment_index;

namespace {

// The rule the index answers: the first j in [1, n - 2] with t < breaks[j], else n - 1.
std::size_t reference(const std::vector<float>& breaks, double t) {
    // Writing j + 1 < size avoids the wrap that size - 2 would suffer on a very short table. NaN
    // fails each comparison and so falls through to the last segment.
    for (std::size_t j = 1; j + 1 < breaks.size(); ++j)
        if (t < breaks[j]) return j;
    // With two or more breaks the answer is at least 1, which leaves 0 free as the mark of a
    // crowded bucket.
    return breaks.size() - 1;
}

struct Table {
    std::string name;
    std::vector<float> breaks;
};

// Needs n of at least 2, because the step divides by n - 1. Positions are computed in double and
// rounded once to float, so errors do not build up along the table.
std::vector<float> even(std::size_t n, double from, double to) {
    std::vector<float> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<float>(from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1));
    return b;
}

// Linear light of a log camera curve sampled at even code values: breaks crowd towards the start.
std::vector<float> logarithmic(std::size_t n) {
    std::vector<float> b(n);
    // The exponent runs from -12 to 6, so the breaks go from about -0.0098 to 63.99 and each step
    // is a constant ratio before the offset.
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<float>(std::exp2(18.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 12.0) - 0.01);
    return b;
}

// Buckets that hold two breaks or more, which the index marks with a segment end of 0.
std::size_t crowded_buckets(const segment_index& index) {
    std::size_t crowded = 0;
    index.for_each_bucket([&](std::size_t, std::size_t j, float) { crowded += j == 0 ? 1 : 0; });
    return crowded;
}

// The shapes cover the degenerate cases: no interior break, interior breaks that all coincide,
// first-to-last spans too wide for a float, and steps down among the denormals.
std::vector<Table> tables() {
    std::vector<Table> t = {
        {"two breaks", {0.0f, 1.0f}},
        {"three breaks", {0.0f, 0.5f, 1.0f}},
        {"all interior breaks equal", {0.0f, 0.5f, 0.5f, 0.5f, 1.0f}},
        {"repeated first and last breaks", {0.2f, 0.2f, 0.3f, 0.7f, 0.7f}},
        {"even, 1024", even(1024, 0.0, 1.0)},
        {"even, 4096, negative start", even(4096, -0.25, 1.5)},
        {"logarithmic, 4096", logarithmic(4096)},
        {"extremes of the floats", {-3e38f, -1.0f, 0.0f, 1e-38f, 1.0f, 3e38f}},
        {"whole float range", {-std::numeric_limits<float>::max(), 0.0f, std::numeric_limits<float>::max()}},
        {"denormal steps", {0.0f, 1e-44f, 2e-44f, 3e-44f, 1.0f}},
    };
    // A cluster of breaks in one bucket between even ones: inputs there need the bisection.
    std::vector<float> cluster = even(200, 0.0, 1.0);
    // The fifty extra breaks lie within 0.000005 above 0.5, whereas the even ones are 1/199, about
    // 0.005, apart.
    for (int k = 1; k <= 50; ++k) cluster.push_back(0.5f + k * 1e-7f);
    // The extra breaks were appended after 1.0, and the search rule only makes sense on breaks in
    // ascending order.
    std::sort(cluster.begin(), cluster.end());
    t.push_back({"cluster", cluster});
    return t;
}

}  // namespace

TEST(SegmentIndex, AnswersTheFirstBreakAboveForEveryInput) {
    for (const Table& table : tables()) {
        const auto& b = table.breaks;
        const segment_index index(b.data(), b.size());
        ASSERT_TRUE(index.ready()) << table.name;
        std::vector<float> in = spline_test::probes(b, static_cast<float>(b.front()), static_cast<float>(b.back()), 7);
        std::vector<double> wide(in.begin(), in.end());
        wide.insert(wide.end(), b.begin(), b.end());  // the breaks themselves, at full precision
        // One double step either side of a break is finer than a float can hold. For the breaks 0,
        // 0.5 and 1, the double just below 0.5 must give segment 1 and 0.5 itself segment 2;
        // rounding the input to float would merge them.
        for (double bk : b) {
            wide.push_back(std::nextafter(bk, -INFINITY));
            wide.push_back(std::nextafter(bk, INFINITY));
        }
        for (double t : wide) ASSERT_EQ(index(t), reference(b, t)) << table.name << " at " << t;
    }
}

// A bucket can store one answer for its inputs only if buckets follow the order of the inputs.
// Comparing neighbours in the sorted list is enough to prove it for every pair of probes.
TEST(SegmentIndex, BucketsNeverDecreaseWithTheInput) {
    for (const Table& table : tables()) {
        const auto& b = table.breaks;
        const segment_index index(b.data(), b.size());
        std::vector<float> in = spline_test::probes(b, static_cast<float>(b.front()), static_cast<float>(b.back()), 9);
        std::vector<double> sorted;
        for (float x : in)
            if (!std::isnan(x)) sorted.push_back(x);
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < sorted.size(); ++i)
            ASSERT_LE(index.bucket(sorted[i - 1]), index.bucket(sorted[i])) << table.name << " at " << sorted[i];
        // NaN shares the top bucket with everything beyond the last interior break.
        EXPECT_EQ(index.bucket(std::numeric_limits<double>::quiet_NaN()), index.bucket_count() - 1) << table.name;
        EXPECT_EQ(index.bucket(INFINITY), index.bucket_count() - 1) << table.name;
    }
}

TEST(SegmentIndex, EvenAndLogarithmicTablesGetABucketPerBreak) {
    for (const auto& b : {even(1024, 0.0, 1.0), even(4096, 0.0, 1.0), logarithmic(1024), logarithmic(4096)}) {
        const segment_index index(b.data(), b.size());
        // No crowded bucket means no lookup on these tables needs the bisection. With 4096 breaks,
        // the 4094 interior ones then need a bucket each, so the limit below bounds the memory
        // spent on that.
        EXPECT_EQ(crowded_buckets(index), 0u) << b.size() << " breaks from " << b.front();
        EXPECT_LE(index.bucket_count(), 16384u);
    }
}

TEST(SegmentIndex, FewerThanTwoBreaksLeaveTheIndexUnready) {
    EXPECT_FALSE(segment_index().ready());
    const float one[] = {0.5f};
    EXPECT_FALSE(segment_index(one, 1).ready());
}

#ifdef __AVX2__
// The vector lookup may decline a lane by returning 0, and the caller then has to use the scalar
// lookup for it. A nonzero lane must be the exact answer.
TEST(SegmentIndex, FourLaneLookupAgreesOrLeavesCrowdedLanesToTheScalarOne) {
    for (const Table& table : tables()) {
        const auto& b = table.breaks;
        const segment_index index(b.data(), b.size());
        const std::vector<float> in =
            spline_test::probes(b, static_cast<float>(b.front()), static_cast<float>(b.back()), 11);
        // Stops before a load would run past the end; up to three leftover probes are not tried
        // here.
        for (std::size_t i = 0; i + 4 <= in.size(); i += 4) {
            const __m256d t = _mm256_cvtps_pd(_mm_loadu_ps(&in[i]));
            // The aligned store below requires a 32-byte boundary, which a plain array does not
            // promise.
            alignas(32) long long r[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(r), index.view().quick4(t));
            for (int k = 0; k < 4; ++k) {
                const double x = in[i + k];
                if (r[k] == 0)
                    ASSERT_GT(b.size(), 3u) << table.name << ": a crowded bucket needs two interior breaks";
                else
                    ASSERT_EQ(static_cast<std::size_t>(r[k]), reference(b, x)) << table.name << " at " << x;
            }
        }
    }
}
#endif
