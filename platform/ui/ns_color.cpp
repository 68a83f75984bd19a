/*
 * Unpacks a packed colour into channel fractions: 0xFF8000 gives red 1, green 128/255, blue 0.
 */
#include "platform/ui/ns_color.h"

QColor NSColor::rgb(unsigned int v, float alpha) {
    const float red = static_cast<float>((v >> 16) & 0xFF) / 255.0f;
    const float green = static_cast<float>((v >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>(v & 0xFF) / 255.0f;
    return QColor::fromRgbF(red, green, blue, alpha);
}
