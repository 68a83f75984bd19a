/*
 * Loads a bitmap file, or allocates a zeroed bitmap, and rearranges the channels of its pixels
 * into the order the caller asks for. The loading constructor goes through one of two init
 * functions that differ only in the reader they call; both hand the buffer to parse, which checks
 * header and size before convert copies the pixels out. convert relies on pixel_format, width and
 * height being set beforehand, and replaces pixels and pixel_format together. The object owns
 * pixels as a new[] array.
 */
#include "resources/rs_bitmap.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "resources/file_functions.h"
#include "resources/scrambled_container.h"

namespace {

struct FormatSizes {
    std::int32_t bytes_per_pixel;
    bool blue_first;  // stored order: blue first and red third
};

// Codes 6 and 7 fall to the default and are refused, so neither a file nor a conversion can start
// from an alpha-first layout.
bool stored_layout(std::int32_t format, FormatSizes& sizes) {
    switch (format) {
        case 0: sizes = {3, false}; return true;
        case 1: sizes = {3, true}; return true;
        case 2:
        case 4: sizes = {4, true}; return true;
        case 3:
        case 5: sizes = {4, false}; return true;
        default: return false;
    }
}

// memcpy keeps the read valid at any alignment; the value is taken in the machine's byte order.
std::uint32_t read_u32(const unsigned char* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// width x height x bytes, or 0 when it overflows or exceeds what the readers accept.
std::size_t checked_pixel_bytes(std::uint32_t width, std::uint32_t height, std::int32_t bytes_per_pixel) {
    std::size_t area = 0;
    std::size_t total = 0;
    // The sizes come straight from a file header, so both products are checked: 65536 x 65536 x 4
    // fits 64 bits but exceeds the limit and gives 0.
    if (__builtin_mul_overflow(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &area) ||
        __builtin_mul_overflow(area, static_cast<std::size_t>(bytes_per_pixel), &total) || total > kMaxReadableFileSize)
        return 0;
    return total;
}

}  // namespace

RSBitmap::RSBitmap(bool& ok, char* err, std::string path, bool scrambled, RSBitmapPixelOrder order, bool alphaFirst) {
    ok = scrambled ? initObfuscatedBitmap(err, path, order, alphaFirst) : initRawBitmap(err, path, order, alphaFirst);
}

RSBitmap::RSBitmap(bool& ok, char* err, unsigned w, unsigned h, RSBitmapPixelFormat format) {
    // Set before any early return, so only the path that reaches the end reports success.
    ok = false;
    pixel_format = format;
    if (!SetFormatValues()) {
        pixel_format = -1;
        std::snprintf(err, kFileMessageSize, "Invalid pixel format!\n");
        return;
    }
    const std::size_t bytes = checked_pixel_bytes(w, h, bytes_per_pixel);
    // A zero result is also right for an empty bitmap; it means failure only when neither side is
    // zero.
    if (bytes == 0 && w != 0 && h != 0) {
        std::snprintf(err, kFileMessageSize, "Failed to allocate memory!");
        return;
    }
    // The trailing parentheses zero the bytes. A size of zero still yields a non-null pointer, so
    // an empty bitmap passes the next test.
    pixels = new (std::nothrow) unsigned char[bytes]();
    if (pixels == nullptr) {
        std::snprintf(err, kFileMessageSize, "Failed to allocate memory!");
        return;
    }
    width = w;
    height = h;
    ok = true;
}

RSBitmap::RSBitmap(const RSBitmap& other)
    : width(other.width),
      height(other.height),
      bytes_per_pixel(other.bytes_per_pixel),
      bits_per_pixel(other.bits_per_pixel),
      bits_per_channel(other.bits_per_channel),
      pixel_format(other.pixel_format) {
    // A source without pixels gives a copy with null pixels. Unlike the other allocations here,
    // this one throws on failure, as a copy constructor has no error result.
    if (other.pixels != nullptr) {
        const std::size_t bytes = other.pixel_bytes();
        pixels = new unsigned char[bytes];
        std::memcpy(pixels, other.pixels, bytes);
    }
}

RSBitmap::~RSBitmap() { delete[] pixels; }

std::size_t RSBitmap::pixel_bytes() const {
    return static_cast<std::size_t>(width) * height * static_cast<std::size_t>(bytes_per_pixel);
}

bool RSBitmap::SetFormatValues() {
    FormatSizes sizes{};
    if (!stored_layout(pixel_format, sizes)) return false;
    bytes_per_pixel = sizes.bytes_per_pixel;
    bits_per_pixel = 8 * sizes.bytes_per_pixel;
    bits_per_channel = 8;
    return true;
}

bool RSBitmap::initRawBitmap(char* err, const std::string& path, RSBitmapPixelOrder order, bool alphaFirst) {
    unsigned char* file = nullptr;
    unsigned length = 0;
    // On failure the reader leaves file null and has already written err, so there is nothing to
    // free.
    if (ReadBytesFromFile(path.c_str(), &file, &length, err) != 0) return false;
    const bool ok = parse(err, file, length, order, alphaFirst);
    delete[] file;
    return ok;
}

bool RSBitmap::initObfuscatedBitmap(char* err, const std::string& path, RSBitmapPixelOrder order, bool alphaFirst) {
    unsigned char* file = nullptr;
    unsigned length = 0;
    if (UnscrambleDataFromFile(path.c_str(), &file, &length, err) != 0) return false;
    const bool ok = parse(err, file, length, order, alphaFirst);
    delete[] file;
    return ok;
}

bool RSBitmap::parse(char* err, const unsigned char* file, unsigned long long length, RSBitmapPixelOrder order,
                     bool alphaFirst) {
    // 16 bytes cover the mark and the three 32-bit fields at offsets 4, 8 and 12; the full
    // 1024-byte header is demanded further down.
    if (length < 16 || std::memcmp(file, "TAVO", 4) != 0) {
        std::snprintf(err, kFileMessageSize, "Invalid header!\n");
        return false;
    }
    std::int32_t format;
    std::memcpy(&format, file + 4, 4);
    FormatSizes sizes{};
    if (!stored_layout(format, sizes)) {
        std::snprintf(err, kFileMessageSize, "Invalid pixel format!\n");
        return false;
    }
    const std::uint32_t w = read_u32(file + 8);
    const std::uint32_t h = read_u32(file + 12);
    const std::size_t bytes = checked_pixel_bytes(w, h, sizes.bytes_per_pixel);
    // The header length is tested before the subtraction, which would otherwise wrap in unsigned
    // arithmetic. A 2 x 2 image of format 2 needs 1024 + 16 = 1040 bytes; extra bytes at the end
    // are accepted.
    if ((bytes == 0 && w != 0 && h != 0) || length < kRSBitmapHeaderSize || length - kRSBitmapHeaderSize < bytes) {
        std::snprintf(err, kFileMessageSize, "Bitmap data is truncated!\n");
        return false;
    }
    // Set ahead of convert, which reads the stored layout and the dimensions from these members.
    pixel_format = format;
    SetFormatValues();
    width = w;
    height = h;
    const bool rgb = order == RSBitmapPixelOrderRGB;
    // The file buffer is the caller's to free; conversion copies out of it.
    if (!convert(file + kRSBitmapHeaderSize, alphaFirst, !rgb)) {
        std::snprintf(err, kFileMessageSize, rgb ? "Failed to convert to RGB!\n" : "Failed to convert to BGR!\n");
        return false;
    }
    return true;
}

bool RSBitmap::ConvertToRGB(unsigned char* source, bool alphaFirst) { return convert(source, alphaFirst, false); }

bool RSBitmap::ConvertToBGR(unsigned char* source, bool alphaFirst) { return convert(source, alphaFirst, true); }

// Copies source into a new array, channel by channel. pixel_format describes the source on entry
// and the result on return, so it must match source when this is called.
bool RSBitmap::convert(const unsigned char* source, bool alphaFirst, bool blueFirst) {
    FormatSizes sizes{};
    if (!stored_layout(pixel_format, sizes)) return false;
    const int n = sizes.bytes_per_pixel;
    const bool alpha_out_first = alphaFirst && n == 4;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    unsigned char* converted = new (std::nothrow) unsigned char[count * n];
    if (converted == nullptr) return false;

    const int red_at = sizes.blue_first ? 2 : 0;
    const int blue_at = sizes.blue_first ? 0 : 2;
    const int colour_base = alpha_out_first ? 1 : 0;
    // For stored B G R A with RGB order wanted, red_at is 2 and blue_at is 0, so the output takes
    // bytes 2, 1, 0 and then alpha, or alpha ahead of them when colour_base is 1.
    const int first_at = blueFirst ? blue_at : red_at;
    const int third_at = blueFirst ? red_at : blue_at;
    unsigned char* to = converted;
    for (std::size_t i = 0; i < count; ++i, source += n, to += n) {
        to[colour_base + 0] = source[first_at];
        to[colour_base + 1] = source[1];
        to[colour_base + 2] = source[third_at];
        if (n == 4) to[alpha_out_first ? 0 : 3] = source[3];
    }
    // Freed only after the loop, so source may point into the current pixels, and a failed
    // allocation leaves them in place.
    delete[] pixels;
    pixels = converted;
    // Records the layout just written; the duplicate codes 4 and 5 end up as one of the plain
    // four-byte codes.
    if (n == 3)
        pixel_format = blueFirst ? RSBitmapPixelFormatBGR : RSBitmapPixelFormatRGB;
    else if (alpha_out_first)
        pixel_format = blueFirst ? RSBitmapPixelFormatABGR : RSBitmapPixelFormatARGB;
    else
        pixel_format = blueFirst ? RSBitmapPixelFormatBGRA : RSBitmapPixelFormatRGBA;
    return true;
}
