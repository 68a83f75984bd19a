/*
 * Sets, tests and compares the three levels points field by field, with IsDefault centred on the
 * values Reset writes.
 */
#include "state_record/value_holders/levels_data2.h"

#include "state_record/value_holders/tolerance.h"

using value_holders::StrictlyBetween;
using value_holders::WithinTolerance;

void LevelsData2::Invalidate(LevelsInfo* p) { *p = {-5000.0, -5000.0, -5000.0}; }

void LevelsData2::Reset(LevelsInfo* p) { *p = {0.0, 0.5, 1.0}; }

bool LevelsData2::IsDefault(const LevelsInfo* p) {
    // Each point has its own neutral: a mid of 0.5005 passes, 0.502 fails.
    return StrictlyBetween(p->b, -0.001, 0.001) && StrictlyBetween(p->m, 0.499, 0.501) &&
           StrictlyBetween(p->w, 0.999, 1.001);
}

void LevelsData2::Copy(const LevelsInfo* source, LevelsInfo* dest) { *dest = *source; }

bool LevelsData2::Equal(const LevelsInfo* a, const LevelsInfo* b) {
    return WithinTolerance(a->b, b->b) && WithinTolerance(a->m, b->m) && WithinTolerance(a->w, b->w);
}
