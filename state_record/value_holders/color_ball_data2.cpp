/*
 * Treats the three wheels as one run of six doubles, so every operation except Copy is a single
 * loop over them, and the two tests stop at the first value that fails.
 */
#include "state_record/value_holders/color_ball_data2.h"

#include "state_record/value_holders/tolerance.h"

using value_holders::StrictlyBetween;
using value_holders::WithinTolerance;

namespace {

// The six values in the order h, m, s, each pair amount then hue.
const double* Values(const ColorBallInfo* p) { return &p->h[0]; }
double* Values(ColorBallInfo* p) { return &p->h[0]; }
// Values walks from h[0] on into m and s, so padding between the pairs would shift what it reads.
static_assert(sizeof(ColorBallInfo) == 6 * sizeof(double), "six packed doubles");

}  // namespace

void ColorBallData2::Invalidate(ColorBallInfo* p) {
    for (int i = 0; i < 6; ++i) Values(p)[i] = -5000.0;
}

void ColorBallData2::Reset(ColorBallInfo* p) {
    for (int i = 0; i < 6; ++i) Values(p)[i] = 0.0;
}

bool ColorBallData2::IsDefault(const ColorBallInfo* p) {
    for (int i = 0; i < 6; ++i) {
        // With these open bounds 0.0009 still counts as default, 0.001 does not.
        if (!StrictlyBetween(Values(p)[i], -0.001, 0.001)) return false;
    }
    return true;
}

void ColorBallData2::Copy(const ColorBallInfo* source, ColorBallInfo* dest) { *dest = *source; }

bool ColorBallData2::Equal(const ColorBallInfo* a, const ColorBallInfo* b) {
    for (int i = 0; i < 6; ++i) {
        if (!WithinTolerance(Values(a)[i], Values(b)[i])) return false;
    }
    return true;
}
