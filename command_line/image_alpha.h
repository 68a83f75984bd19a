#pragma once
// Alpha association of RGBA float pixels. A frame holds colour as its file did: straight (PNG, a
// TIFF that says so) or associated with alpha (premultiplied: EXR, DPX, other TIFFs), so that the
// render grades what the file holds and an image written as it was read comes back unchanged. An
// output whose format holds the other association gets its colour converted as it is written.

#include <cmath>
#include <cstddef>

// Associated colour from straight colour, in place: a clear pixel (alpha 0) becomes black.
inline void AssociateAlpha(float* rgba, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        float* pixel = rgba + 4 * i;
        const float alpha = pixel[3];
        if (alpha == 1.0f || !std::isfinite(alpha)) continue;
        for (int c = 0; c < 3; ++c) pixel[c] *= alpha;
    }
}

// Straight colour from associated colour, in place. A clear pixel keeps its colour: associated, it
// is light the pixel adds without covering anything.
inline void UnassociateAlpha(float* rgba, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        float* pixel = rgba + 4 * i;
        const float alpha = pixel[3];
        if (alpha == 1.0f || alpha == 0.0f || !std::isfinite(alpha)) continue;
        for (int c = 0; c < 3; ++c) pixel[c] /= alpha;
    }
}
