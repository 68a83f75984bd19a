#include "command_line/dpx_pixel_bytes.h"

namespace {

std::uint32_t Read32(const unsigned char* at, bool bigEndian) {
    return bigEndian
               ? (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3]
               : (std::uint32_t(at[3]) << 24) | (std::uint32_t(at[2]) << 16) | (std::uint32_t(at[1]) << 8) | at[0];
}

std::uint16_t Read16(const unsigned char* at, bool bigEndian) {
    return static_cast<std::uint16_t>(bigEndian ? (at[0] << 8) | at[1] : (at[1] << 8) | at[0]);
}

// Components a pixel of the image element's descriptor holds; 0 for one not named here.
int ComponentsOf(unsigned descriptor) {
    if (descriptor >= 1 && descriptor <= 10) return 1;  // one channel: R, G, B, A, luma, ...
    switch (descriptor) {
        case 50: return 3;   // RGB
        case 51: return 4;   // RGBA
        case 52: return 4;   // ABGR
        case 100: return 2;  // CbYCrY 4:2:2, two samples a pixel
        case 101: return 3;  // CbYaCrYa 4:2:2:4
        case 102: return 3;  // CbYCr 4:4:4
        case 103: return 4;  // CbYCrA 4:4:4:4
        default: break;
    }
    if (descriptor >= 150 && descriptor <= 156) return static_cast<int>(descriptor) - 148;  // 2 to 8 user components
    return 0;
}

}  // namespace

std::optional<std::uint64_t> DpxPixelDataEnd(const unsigned char* header, std::size_t size) {
    if (size < kDpxHeaderBytes) return std::nullopt;
    bool bigEndian = false;
    if (header[0] == 'S' && header[1] == 'D' && header[2] == 'P' && header[3] == 'X')
        bigEndian = true;
    else if (!(header[0] == 'X' && header[1] == 'P' && header[2] == 'D' && header[3] == 'S'))
        return std::nullopt;

    const std::uint64_t width = Read32(header + 772, bigEndian);
    const std::uint64_t height = Read32(header + 776, bigEndian);
    const int components = ComponentsOf(header[800]);
    const unsigned bits = header[803];
    const unsigned packing = Read16(header + 804, bigEndian);
    const unsigned encoding = Read16(header + 806, bigEndian);
    std::uint64_t offset = Read32(header + 808, bigEndian);
    if (offset == 0 || offset == 0xFFFFFFFFu) offset = Read32(header + 4, bigEndian);  // the file's image offset
    if (encoding != 0 || components == 0 || width == 0 || height == 0) return std::nullopt;

    // No file comes near 2^56 bytes: a header declaring more asks for more than any file holds.
    if (width * height > (std::uint64_t(1) << 53)) return UINT64_MAX;
    const std::uint64_t samples = width * height * static_cast<std::uint64_t>(components);
    std::uint64_t bytes = 0;
    if (bits == 10 && packing != 0)
        bytes = (samples + 2) / 3 * 4;  // three samples a 32-bit word
    else if (bits == 12 && packing != 0)
        bytes = samples * 2;  // one sample a 16-bit word
    else if (bits == 1 || bits == 8 || bits == 10 || bits == 12 || bits == 16 || bits == 32 || bits == 64)
        bytes = (samples * bits + 7) / 8;
    else
        return std::nullopt;
    return offset + bytes;
}
