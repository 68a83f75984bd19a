// Any bytes as a view LUT file: unscrambled whole, then converted to the RGBA cube; and read as the
// GPU object cache reads it (the table and the payload's start only).

#include <vector>

#include "fuzz/support/memory_file.h"
#include "resources/file_functions.h"
#include "resources/lut_files.h"
#include "resources/scrambled_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<float> cube(4 * kViewLutEntries);
    const std::string path = hvfuzz::as_file(data, size);
    char err[kFileMessageSize];
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    if (UnscrambleDataFromFile(path.c_str(), &bytes, &length, err) == 0) {
        LoadBinaryTextureFromBytes(bytes, static_cast<int>(length), cube.data(), err);
        delete[] bytes;
    }
    ReadViewLutFile(path.c_str(), cube.data(), err);
    return 0;
}
