#pragma once
// The plain value types of the grading tools, shared by the plug-in state record, the kernel
// chain, the caches' curve builders and the control window.

#include <cstdint>

// The control points of one curve: ten x values, then ten y values. A slot not in use holds
// -1.0 in both coordinates. 160 bytes, copied and coded byte for byte.
struct SplineCurveInfo {
    double x[10];
    double y[10];
};

// Lift, gamma and gain, each 0..1 with 0.5 neutral.
struct LGGInfo {
    double lift;
    double gamma;
    double gain;
};

// The three colour wheels: highlights, midtones and shadows, each [0] amount and [1] hue.
struct ColorBallInfo {
    double h[2];
    double m[2];
    double s[2];
};

// The levels' black, mid and white points.
struct LevelsInfo {
    double b;
    double m;
    double w;
};

// The red, green and blue histograms of a render: three pointers to 256 counts each, in that
// order. The receiver copies the counts.
using HistogramBuckets = std::uint32_t**;
inline constexpr int kHistogramBinCount = 256;
