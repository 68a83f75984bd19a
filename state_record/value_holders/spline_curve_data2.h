#pragma once
// Class methods of one curve value: what an invalid and a neutral curve are, copying, comparing
// and the text form. Never instantiated.

#include <cstddef>
#include <string>

#include "state_record/grading_values.h"

class SplineCurveData2 {
public:
    SplineCurveData2() = delete;

    // Every coordinate -1.0: no point in use.
    static void Invalidate(SplineCurveInfo* p);
    // Curve type 0 (master, red, green, blue): the points (0, 0) and (1, 1) in slots 0 and 1.
    // Any other type (the hue, saturation and lightness curves): no point in use.
    static void ResetSplineType(SplineCurveInfo* p, int splineType);
    // Whether p equals the neutral curve of its type within 0.001 per coordinate.
    static bool IsDefaultSplineType(const SplineCurveInfo* p, int splineType);
    static void Copy(SplineCurveInfo source, SplineCurveInfo* dest);
    // All twenty coordinates pairwise within 0.001.
    static bool Equal(const SplineCurveInfo* a, const SplineCurveInfo* b);
    // The text form: one "%1.3f, %1.3f\n" line per slot whose x and y are both above -1.0.
    static std::string CurveToString(const SplineCurveInfo* p);
    // The same text into a caller's buffer of `capacity` bytes, cut to fit and always terminated.
    static void CurveToString(const SplineCurveInfo* p, char* text, std::size_t capacity);
};
