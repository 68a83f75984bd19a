#pragma once
// Images in and out of the host through OpenImageIO (EXR, DPX, TIFF, PNG and the other formats it
// reads), as interleaved RGBA floats. Every fault is one line of text.

#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_frame.h"

struct RGBAImage {
    int width = 0;
    int height = 0;
    int channels = 0;          // of the file: 1 grey, 2 grey and alpha, 3 RGB, 4 or more RGBA
    std::vector<float> rgba;   // width x height x 4, rows from the top; alpha 1 when the file has none
};

// The first subimage of the file; nullopt (and message) when it cannot be read.
std::optional<RGBAImage> ReadRGBAImage(const std::string& path, std::string* message);

// Writes the image as the file's name says (its extension picks the format), with the image's
// channel count (alpha only when it has one). The sample type follows the frame's pixel format
// where the file format can hold it: EXR half or float; TIFF 16-bit or float; DPX and PNG 16-bit,
// PNG 8-bit for BGRA 8-bit frames; other formats 8-bit. false (and message, and no file left
// behind) on failure.
bool WriteRGBAImage(const std::string& path, const RGBAImage& image, HostPixelFormat format, std::string* message);
