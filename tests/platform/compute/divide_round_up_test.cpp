/*
 * Checks division rounded up to whole groups, with zero items, a zero divisor (which gives 0) and
 * the largest value.
 */
#include "gpu/divide_round_up.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DivideRoundUp, CoversEveryItemWithWholeGroups) {
    struct Case {
        unsigned long a, b, groups;
    };
    const unsigned long max = std::numeric_limits<unsigned long>::max();
    // Adding b - 1 to max would wrap round to a tiny result.
    for (const Case& c : {Case{0, 32, 0}, Case{1, 32, 1}, Case{64, 32, 2}, Case{65, 32, 3}, Case{3840, 64, 60},
                          Case{2160, 16, 135}, Case{max, 1, max}, Case{max, 2, max / 2 + 1}, Case{5, 0, 0}}) {
        EXPECT_EQ(DivideRoundUp(c.a, c.b), c.groups) << c.a << " / " << c.b;
    }
}
