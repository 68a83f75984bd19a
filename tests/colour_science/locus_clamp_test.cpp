/*
 * Checks the clamp that follows a segment from a start chromaticity to a target and returns where
 * it crosses the spectral locus, or nothing. The two geometric helpers are tested first: one
 * decides whether segments meet, the other computes the point. The clamp cases then run on the
 * real locus table, including two where an empty result does not mean that the target lies inside.
 */
#include "colour_science/locus_clamp.h"

#include "colour_science/colour_tables.h"

#include <gtest/gtest.h>

using colorscience::clamp_to_spectral_locus;
using colorscience::segment_intersection_point;
using colorscience::segments_intersect;
using math::vector2;

namespace {
const auto& locus = colorscience::spectral_locus;
const vector2<float> d65{0.31271f, 0.32902f};
}  // namespace

TEST(LocusClamp, SegmentsMeetOrMiss) {
    struct example {
        const char* what;
        vector2<float> p1, q1, p2, q2;
        bool meet;
    };
    // Touching counts as meeting. In the last example the lines y = x and y = 3 - x cross at (1.5,
    // 1.5), past the end of both segments, so the answer is no.
    const example examples[] = {
        {"proper crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"end on the other segment", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
        {"touching at one end", {0, 0}, {1, 0}, {1, 0}, {1, 5}, true},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"lines cross outside the segments", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false},
    };
    for (const example& e : examples) {
        EXPECT_EQ(segments_intersect(e.p1, e.q1, e.p2, e.q2), e.meet) << e.what;
        EXPECT_EQ(segments_intersect(e.p2, e.q2, e.p1, e.q1), e.meet) << e.what << " (swapped)";
    }
}

TEST(LocusClamp, IntersectionPointOfLines) {
    const auto p = segment_intersection_point({0, 0}, {2, 2}, {0, 2}, {2, 0});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, (vector2<float>{1, 1}));
    // Parallel and collinear lines both lack a single crossing point, so both give an empty
    // result.
    EXPECT_FALSE(segment_intersection_point({0, 0}, {1, 0}, {0, 1}, {1, 1}).has_value());
    EXPECT_FALSE(segment_intersection_point({0, 0}, {1, 0}, {2, 0}, {3, 0}).has_value());
}

TEST(LocusClamp, CrossingOfTheLocusTowardsGreen) {
    const auto crossing = clamp_to_spectral_locus(d65, {0.3f, 0.95f});
    ASSERT_TRUE(crossing.has_value());
    // Upwards from the white, the locus is met between 550 nm and 555 nm.
    EXPECT_TRUE(colorscience::within_bounds(locus[(550 - 360) / 5], *crossing, locus[(555 - 360) / 5]));
    EXPECT_FALSE(clamp_to_spectral_locus(d65, {0.35f, 0.4f}).has_value()) << "a point inside stays";
}

TEST(LocusClamp, LineOfPurplesIsNotPartOfTheLocus) {
    // The target is outside: at x = 0.45 the straight line joining the table's ends, 360 nm and
    // 700 nm, runs at y of about 0.133, above 0.1. No table segment covers that closing line, so
    // nothing is met.
    EXPECT_FALSE(clamp_to_spectral_locus(d65, {0.45f, 0.1f}).has_value());
}

TEST(LocusClamp, ParallelFirstMeetingSegmentDecidesNone) {
    // The segment from 360 nm to 365 nm lies on the locus' first segment: that segment meets it
    // first, its line is parallel, and the touching second segment is never tried.
    EXPECT_TRUE(segments_intersect(locus[0], locus[1], locus[1], locus[2]));
    EXPECT_FALSE(clamp_to_spectral_locus(locus[0], locus[1]).has_value());
}
