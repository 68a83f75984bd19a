// Any bytes as a camera pack file: the loader either returns a pack or throws one of its
// exceptions; it never reads or writes outside its buffers.

#include <exception>

#include "camera_profiles/camera_pack_loader.h"
#include "fuzz/support/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = hvfuzz::as_file(data, size);
    camerapack::loader loader;
    try {
        const camerapack::pack pack = loader.load(path);
        (void)pack.checksum();
        (void)pack.cv_to_lin()(0.5f);
    } catch (const std::exception&) {}
    return 0;
}
