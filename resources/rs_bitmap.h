#pragma once
// An 8-bit-per-channel image read from a bitmap resource file: a 1024-byte header beginning with
// "TAVO" (format, width, height), then the pixels row after row.

#include <cstdint>
#include <string>

// Byte layout of the pixels. A file may carry 0 to 5; 6 and 7 only result from a conversion.
enum RSBitmapPixelFormat : std::int32_t {
    RSBitmapPixelFormatRGB = 0,
    RSBitmapPixelFormatBGR = 1,
    RSBitmapPixelFormatBGRA = 2,
    RSBitmapPixelFormatRGBA = 3,
    RSBitmapPixelFormatBGRA2 = 4,  // read exactly as BGRA
    RSBitmapPixelFormatRGBA2 = 5,  // read exactly as RGBA
    RSBitmapPixelFormatARGB = 6,
    RSBitmapPixelFormatABGR = 7,
};

// 0 asks for RGB order, any other value for BGR order.
enum RSBitmapPixelOrder : std::int32_t {
    RSBitmapPixelOrderRGB = 0,
    RSBitmapPixelOrderBGR = 1,
};

inline constexpr unsigned kRSBitmapHeaderSize = 1024;

class RSBitmap {
public:
    // Loads the file at `path` (through the scrambled container when `scrambled`) and converts
    // its pixels to `order`; `alphaFirst` puts alpha before the colours of 4-byte pixels and is
    // ignored for 3-byte ones. `ok` tells whether it worked; on failure `err` (1024 bytes) holds
    // the message: the reader's, "Invalid header!\n", "Invalid pixel format!\n",
    // "Bitmap data is truncated!\n", "Failed to convert to RGB!\n" / "Failed to convert to BGR!\n".
    RSBitmap(bool& ok, char* err, std::string path, bool scrambled, RSBitmapPixelOrder order, bool alphaFirst);

    // An empty (zeroed) bitmap of that size and format; a format outside 0 to 5 gives
    // "Invalid pixel format!\n", a size whose bytes cannot be held "Failed to allocate memory!".
    RSBitmap(bool& ok, char* err, unsigned width, unsigned height, RSBitmapPixelFormat format);

    RSBitmap(const RSBitmap& other);
    RSBitmap& operator=(const RSBitmap&) = delete;
    ~RSBitmap();

    // Build `pixels` from stored pixels in `pixel_format`'s layout; false when the format is
    // outside 0 to 5 or the pixels cannot be allocated.
    bool ConvertToRGB(unsigned char* source, bool alphaFirst);
    bool ConvertToBGR(unsigned char* source, bool alphaFirst);

    // Sets the three sizes from `pixel_format`; false (nothing changed) outside 0 to 5.
    bool SetFormatValues();

    unsigned char* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t bytes_per_pixel = 0;
    std::int32_t bits_per_pixel = 0;
    std::int32_t bits_per_channel = 0;
    std::int32_t pixel_format = -1;

private:
    bool initRawBitmap(char* err, const std::string& path, RSBitmapPixelOrder order, bool alphaFirst);
    bool initObfuscatedBitmap(char* err, const std::string& path, RSBitmapPixelOrder order, bool alphaFirst);
    bool parse(char* err, const unsigned char* file, unsigned long long length, RSBitmapPixelOrder order,
               bool alphaFirst);
    bool convert(const unsigned char* source, bool alphaFirst, bool blueFirst);
    std::size_t pixel_bytes() const;
};
