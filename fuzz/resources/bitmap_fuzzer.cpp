// Any bytes as a bitmap resource, plain and scrambled, in both pixel orders.

#include "fuzz/support/memory_file.h"
#include "resources/file_functions.h"
#include "resources/rs_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reading mode; the rest is the file.
    const bool scrambled = data[0] & 1;
    const auto order = (data[0] & 2) ? RSBitmapPixelOrderBGR : RSBitmapPixelOrderRGB;
    const bool alpha_first = data[0] & 4;
    const std::string path = hvfuzz::as_file(data + 1, size - 1);
    char err[kFileMessageSize];
    bool ok = false;
    RSBitmap bitmap(ok, err, path, scrambled, order, alpha_first);
    if (ok && bitmap.width && bitmap.height) {
        // Touch the last pixel byte: the buffer must hold width x height x bytes per pixel.
        volatile unsigned char last =
            bitmap.pixels[static_cast<std::size_t>(bitmap.width) * bitmap.height * bitmap.bytes_per_pixel - 1];
        (void)last;
    }
    return 0;
}
