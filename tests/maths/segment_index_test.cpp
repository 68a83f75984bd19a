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
std::size_t reference(const std::vector<double>& breaks, double t) {
    for (std::size_t j = 1; j + 1 < breaks.size(); ++j)
        if (t < breaks[j]) return j;
    return breaks.size() - 1;
}

struct Table {
    std::string name;
    std::vector<double> breaks;
};

std::vector<double> even(std::size_t n, double from, double to) {
    std::vector<double> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<float>(from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1));
    return b;
}

// Linear light of a log camera curve sampled at even code values: breaks crowd towards the start.
std::vector<double> logarithmic(std::size_t n) {
    std::vector<double> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<float>(std::exp2(18.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 12.0) - 0.01);
    return b;
}

std::vector<Table> tables() {
    std::vector<Table> t = {
        {"two breaks", {0.0, 1.0}},
        {"three breaks", {0.0, 0.5, 1.0}},
        {"all interior breaks equal", {0.0, 0.5, 0.5, 0.5, 1.0}},
        {"repeated first and last breaks", {0.2, 0.2, 0.3, 0.7, 0.7}},
        {"even, 1024", even(1024, 0.0, 1.0)},
        {"even, 4096, negative start", even(4096, -0.25, 1.5)},
        {"logarithmic, 4096", logarithmic(4096)},
        {"extremes of the doubles", {-1e300, -1.0, 0.0, 1e-300, 1.0, 1e300}},
        {"denormal steps", {0.0, 1e-310, 2e-310, 3e-310, 1.0}},
    };
    // A cluster of breaks in one bucket between even ones: inputs there need the bisection.
    std::vector<double> cluster = even(200, 0.0, 1.0);
    for (int k = 1; k <= 50; ++k) cluster.push_back(0.5 + k * 1e-9);
    std::sort(cluster.begin(), cluster.end());
    t.push_back({"cluster", cluster});
    return t;
}

std::vector<float> knots(const std::vector<double>& breaks) { return {breaks.begin(), breaks.end()}; }

}  // namespace

TEST(SegmentIndex, AnswersTheFirstBreakAboveForEveryInput) {
    for (const Table& table : tables()) {
        const auto& b = table.breaks;
        const segment_index index(b.data(), b.size());
        ASSERT_TRUE(index.ready()) << table.name;
        std::vector<float> in = spline_test::probes(knots(b), static_cast<float>(b.front()),
                                                    static_cast<float>(b.back()), 7);
        std::vector<double> wide(in.begin(), in.end());
        wide.insert(wide.end(), b.begin(), b.end());  // the breaks themselves, at full precision
        for (double bk : b) {
            wide.push_back(std::nextafter(bk, -INFINITY));
            wide.push_back(std::nextafter(bk, INFINITY));
        }
        for (double t : wide) ASSERT_EQ(index(t), reference(b, t)) << table.name << " at " << t;
    }
}

TEST(SegmentIndex, BucketsNeverDecreaseWithTheInput) {
    for (const Table& table : tables()) {
        const auto& b = table.breaks;
        const segment_index index(b.data(), b.size());
        std::vector<float> in = spline_test::probes(knots(b), static_cast<float>(b.front()),
                                                    static_cast<float>(b.back()), 9);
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
        EXPECT_EQ(index.crowded_buckets(), 0u) << b.size() << " breaks from " << b.front();
        EXPECT_LE(index.bucket_count(), 16384u);
    }
}

TEST(SegmentIndex, UnusableTablesLeaveTheIndexUnready) {
    EXPECT_FALSE(segment_index().ready());
    const double one[] = {0.5};
    EXPECT_FALSE(segment_index(one, 1).ready());
    const double beyond[] = {-std::numeric_limits<double>::max(), 0.0, std::numeric_limits<double>::max()};
    EXPECT_FALSE(segment_index(beyond, 3).ready());
}

#ifdef __AVX2__
TEST(SegmentIndex, FourLaneLookupAgreesOrLeavesCrowdedLanesToTheScalarOne) {
    for (const Table& table : tables()) {
        const auto& b = table.breaks;
        const segment_index index(b.data(), b.size());
        const std::vector<float> in = spline_test::probes(knots(b), static_cast<float>(b.front()),
                                                          static_cast<float>(b.back()), 11);
        for (std::size_t i = 0; i + 4 <= in.size(); i += 4) {
            const __m256d t = _mm256_cvtps_pd(_mm_loadu_ps(&in[i]));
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
