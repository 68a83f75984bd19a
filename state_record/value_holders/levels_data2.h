#pragma once
// Class methods of the levels value. Never instantiated.

#include "state_record/grading_values.h"

class LevelsData2 {
public:
    LevelsData2() = delete;

    static void Invalidate(LevelsInfo* p);  // all three -5000.0
    static void Reset(LevelsInfo* p);       // 0, 0.5, 1.0
    // Black in (-0.001, 0.001), mid in (0.499, 0.501), white in (0.999, 1.001).
    static bool IsDefault(const LevelsInfo* p);
    static void Copy(const LevelsInfo* source, LevelsInfo* dest);
    static bool Equal(const LevelsInfo* a, const LevelsInfo* b);  // each within 0.001
};
