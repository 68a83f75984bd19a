#pragma once
// A raw window image as the window draws it: 8 bits per sample, 4 samples per pixel (R, G, B, A),
// not planar, rows from the top, 4 x width bytes per row. The pixels start zeroed (transparent).

#include <cstddef>
#include <cstdint>
#include <vector>

class NSBitmapImageRep {
public:
    NSBitmapImageRep(int pixelsWide, int pixelsHigh)
        : width_(pixelsWide > 0 ? pixelsWide : 0),
          height_(pixelsHigh > 0 ? pixelsHigh : 0),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    int bytesPerRow() const { return 4 * width_; }

    std::uint8_t* bitmapData() { return pixels_.data(); }
    const std::uint8_t* bitmapData() const { return pixels_.data(); }
    std::size_t byteCount() const { return pixels_.size(); }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};
