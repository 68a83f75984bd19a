#pragma once
// Which of an image file's channels the render reads, by their names rather than their places:
// red, green and blue are the channels named R, G and B (in an EXR without them, those of the first
// layer that has all three, as "diffuse.R"); a grey image's one channel, Y (else the first), stands
// for all three. Alpha is only a channel the file marks as alpha, of the same layer. Every other
// channel (depth, other layers, an extra sample of unspecified meaning) is left out, and the
// notice says which. Images of luminance and chroma (Y with RY and BY) are refused.

#include <OpenImageIO/imageio.h>

#include <string>

struct ImageChannels {
    // Channel indices of the file; red, green and blue are the same channel for a grey image,
    // alpha is -1 without one.
    int red = -1, green = -1, blue = -1, alpha = -1;
    // Why the image cannot be read; empty when it can.
    std::string problem;
    // One line naming the channels read and those left out; empty when none is left out and
    // the colour channels are the plain R, G, B (or a grey image's).
    std::string notice;

    bool grey() const { return red == green && green == blue; }
    // The first and one past the last channel index read.
    int first() const;
    int end() const;
};

ImageChannels PickImageChannels(const OIIO::ImageSpec& spec);
