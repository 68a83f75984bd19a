// Any bytes as an image file read by the image module, as `huevista render` reads its input: EXR,
// TIFF (zip, LZW, uncompressed), PNG or DPX. The file lives in memory and is reached through a
// name whose extension picks the format: the one its first bytes announce, else the one the first
// byte's low bits choose.

#include <unistd.h>

#include <OpenImageIO/imageio.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "command_line/image_files.h"
#include "fuzz/support/memory_file.h"

namespace {

const char* ExtensionFor(const std::uint8_t* data, std::size_t size) {
    const auto starts = [&](const char* magic, std::size_t length) {
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return ".tif";
    if (starts("\x89PNG", 4)) return ".png";
    if (starts("v/1\x01", 4)) return ".exr";
    if (starts("SDPX", 4) || starts("XPDS", 4)) return ".dpx";
    static const char* const any[] = {".tif", ".png", ".exr", ".dpx"};
    return any[size > 0 ? data[0] & 3 : 0];
}

// A name with that extension for the in-memory file, made once per extension.
std::string NamedFile(const std::string& memoryFile, const char* extension) {
    static const std::string folder = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("huevista-fuzz-image-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("huevista-fuzz-image-" + std::to_string(::getpid())),
                ignored);
        });
        return path.string();
    }();
    const std::string name = folder + "/input" + extension;
    std::error_code ec;
    if (!std::filesystem::is_symlink(name, ec)) std::filesystem::create_symlink(memoryFile, name, ec);
    return name;
}

}  // namespace

// The image library answers a damaged PNG through libpng's long jump, which skips the destructors
// of the library's own frames: what they held is the library's leak, not the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOpenImageIO.so\nleak:libpng16.so\n"; }

// The image library is not instrumented: memory it uses after freeing it is caught only when the
// free gave the memory back to the system. Without a quarantine of freed memory it does so at once
// for the large blocks of an image's strips.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = NamedFile(hvfuzz::as_file(data, size), ExtensionFor(data, size));
    {
        // Headers may declare any size: only images small enough to read many a second are read
        // (the module refuses the others only once their memory is asked for).
        auto probe = OIIO::ImageInput::open(path);
        OIIO::geterror();
        if (!probe) return 0;
        const OIIO::ImageSpec& spec = probe->spec();
        if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.nchannels > 64 ||
            static_cast<long long>(spec.width) * spec.height > (1 << 20))
            return 0;
    }
    std::string message;
    static ImageFiles* files = HuevistaImageFiles();
    for (const HostPixelFormat format : {HostPixelFormat::RGBA32F, HostPixelFormat::BGRA8}) {
        const std::optional<ImageFile> image = files->read(path, format, &message);
        if (image && image->frame.width() > 0) {
            volatile std::uint8_t last = image->frame.row(image->frame.height() - 1)[image->frame.rowBytes() - 1];
            (void)last;
        }
    }
    return 0;
}
