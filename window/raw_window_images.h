#pragma once
#include <QImage>

// The raw window images that the start-up reads from the data folder into the global record: 0 the
// white-balance picker (40 x 62), then the HSL editor's channel buttons 1 dark hue, 2 dark
// saturation, 3 dark lightness, 4 light hue, 5 light saturation, 6 light lightness (64 x 64).
enum RawWindowImage {
    rawColorPicker = 0,
    rawDarkHue = 1,
    rawLightHue = 4,
};

// A copy of one of them, or a null image when the process has no record or the record lacks it.
QImage rawWindowImage(int index);
