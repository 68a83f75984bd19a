/*
 * Gives curves their empty and neutral forms, compares them slot by slot and prints the points in
 * use. IsDefaultSplineType compares against a fresh ResetSplineType result, so changing the
 * neutral curve changes both. Slot position counts: the same points in other slots compare
 * unequal.
 */
#include "state_record/value_holders/spline_curve_data2.h"

#include <cstdio>
#include <cstring>

#include "state_record/value_holders/tolerance.h"

void SplineCurveData2::Invalidate(SplineCurveInfo* p) {
    for (int i = 0; i < 10; ++i) {
        p->x[i] = -1.0;
        p->y[i] = -1.0;
    }
}

void SplineCurveData2::ResetSplineType(SplineCurveInfo* p, int splineType) {
    // Clearing first leaves no old points in slots 2 to 9, which type 0 does not write.
    Invalidate(p);
    if (splineType == 0) {
        p->x[0] = 0.0;
        p->y[0] = 0.0;
        p->x[1] = 1.0;
        p->y[1] = 1.0;
    }
}

bool SplineCurveData2::IsDefaultSplineType(const SplineCurveInfo* p, int splineType) {
    SplineCurveInfo neutral;
    ResetSplineType(&neutral, splineType);
    return Equal(&neutral, p);
}

void SplineCurveData2::Copy(SplineCurveInfo source, SplineCurveInfo* dest) {
    std::memcpy(dest, &source, sizeof(SplineCurveInfo));
}

bool SplineCurveData2::Equal(const SplineCurveInfo* a, const SplineCurveInfo* b) {
    for (int i = 0; i < 10; ++i) {
        if (!value_holders::WithinTolerance(a->x[i], b->x[i])) return false;
    }
    for (int i = 0; i < 10; ++i) {
        if (!value_holders::WithinTolerance(a->y[i], b->y[i])) return false;
    }
    return true;
}

std::string SplineCurveData2::CurveToString(const SplineCurveInfo* p) {
    std::string text;
    for (int i = 0; i < 10; ++i) {
        if (p->x[i] > -1.0 && p->y[i] > -1.0) {
            char line[128];
            std::snprintf(line, sizeof line, "%1.3f, %1.3f\n", p->x[i], p->y[i]);
            text += line;
        }
    }
    return text;
}

void SplineCurveData2::CurveToString(const SplineCurveInfo* p, char* text, std::size_t capacity) {
    // With a capacity of 0, capacity - 1 below would wrap to a huge size.
    if (capacity == 0) return;
    const std::string whole = CurveToString(p);
    // One byte stays free for the terminator, and a cut can fall inside a line: capacity 8 keeps 7
    // characters of a 13-character line.
    const std::size_t length = whole.size() < capacity - 1 ? whole.size() : capacity - 1;
    std::memcpy(text, whole.data(), length);
    text[length] = '\0';
}
