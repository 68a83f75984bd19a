#pragma once
// Class methods of the lift-gamma-gain value. Never instantiated.

#include "state_record/grading_values.h"

class LGGData {
public:
    LGGData() = delete;

    static void Invalidate(LGGInfo* p);       // all three -5000.0
    static void Reset(LGGInfo* p);            // 0.5, 0.5, 0.5
    static bool IsDefault(const LGGInfo* p);  // each in (0.499, 0.501)
    static void Copy(const LGGInfo* source, LGGInfo* dest);
    static bool Equal(const LGGInfo* a, const LGGInfo* b);  // each within 0.001
};
