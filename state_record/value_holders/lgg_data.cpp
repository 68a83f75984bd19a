/*
 * Handles lift, gamma and gain alike around one neutral of 0.5, so a zeroed record is not default.
 */
#include "state_record/value_holders/lgg_data.h"

#include "state_record/value_holders/tolerance.h"

using value_holders::StrictlyBetween;
using value_holders::WithinTolerance;

void LGGData::Invalidate(LGGInfo* p) { *p = {-5000.0, -5000.0, -5000.0}; }

void LGGData::Reset(LGGInfo* p) { *p = {0.5, 0.5, 0.5}; }

bool LGGData::IsDefault(const LGGInfo* p) {
    return StrictlyBetween(p->lift, 0.499, 0.501) && StrictlyBetween(p->gamma, 0.499, 0.501) &&
           StrictlyBetween(p->gain, 0.499, 0.501);
}

void LGGData::Copy(const LGGInfo* source, LGGInfo* dest) { *dest = *source; }

bool LGGData::Equal(const LGGInfo* a, const LGGInfo* b) {
    // Closeness does not chain: 0.5 matches 0.5008 and 0.5008 matches 0.5016, yet 0.5 and 0.5016
    // differ.
    return WithinTolerance(a->lift, b->lift) && WithinTolerance(a->gamma, b->gamma) &&
           WithinTolerance(a->gain, b->gain);
}
