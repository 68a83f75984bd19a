#pragma once
// The control window's images, drawn here: the two "TAVO" bitmap resources (cp1, cpc) and the
// seven raw RGBA images (cp, dh, ds, dl, lh, ls, ll).

#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

// An 8-bit RGBA picture, rows from the top.
struct Picture {
    int width;
    int height;
    std::vector<std::uint8_t> rgba;
};

struct RawImage {
    std::string file;  // name in the Resources folder
    Picture picture;
};

// cp1: a hue (across) by saturation (down) field at full value, stored as RGB (format 0).
Picture colour_field_picture();
// cpc: a hue and saturation disc on a transparent ground, stored as RGBA (format 3).
Picture colour_disc_picture();
// The seven raw images in their fixed order: cp.bin (40 x 62), then dh, ds, dl, lh, ls, ll
// (64 x 64 each; d = dark variant, l = light; h hue, s saturation, l lightness).
std::vector<RawImage> raw_window_images();

// A "TAVO" bitmap file: 1024-byte header (magic, format, width, height), then the pixels.
// Format 0 writes RGB (alpha dropped), format 3 RGBA.
std::vector<std::uint8_t> tavo_file(const Picture& picture, std::int32_t format);

}  // namespace sampledata
