#pragma once
#include <QColor>

// Window colours are written as 0xRRGGBB integers; this turns one into a device RGB colour.
struct NSColor {
    // Red, green and blue are ((v >> 16) & 0xFF) / 255, ((v >> 8) & 0xFF) / 255 and (v & 0xFF) / 255,
    // computed in single precision, with the given alpha.
    static QColor rgb(unsigned int v, float alpha);
};
