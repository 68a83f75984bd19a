#pragma once
// Class methods of the colour-wheel value. Never instantiated.

#include "state_record/grading_values.h"

class ColorBallData2 {
public:
    ColorBallData2() = delete;

    static void Invalidate(ColorBallInfo* p);       // all six -5000.0
    static void Reset(ColorBallInfo* p);            // all six 0
    static bool IsDefault(const ColorBallInfo* p);  // each in (-0.001, 0.001)
    static void Copy(const ColorBallInfo* source, ColorBallInfo* dest);
    static bool Equal(const ColorBallInfo* a, const ColorBallInfo* b);  // each within 0.001
};
