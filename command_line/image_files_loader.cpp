// Finds and loads the image module once per process.

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "command_line/image_files.h"

namespace {

constexpr const char* kModuleName = "libhv_image_files.so";

std::string ModulePath() {
    if (const char* setting = std::getenv("HUEVISTA_IMAGE_LIBRARY"); setting && *setting) return setting;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / kModuleName;
        if (std::filesystem::exists(beside, ec)) return beside.string();
    }
#ifdef HUEVISTA_IMAGE_LIBRARY_BUILD_PATH
    // Developer builds and tests: the module of the build tree.
    return HUEVISTA_IMAGE_LIBRARY_BUILD_PATH;
#else
    return kModuleName;
#endif
}

}  // namespace

ImageFiles* LoadImageFiles(std::string* message) {
    static std::once_flag once;
    static ImageFiles* files = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string path = ModulePath();
        // Never unloaded: the images it made may outlive any caller.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            failure = "cannot load the image library: " + (why ? std::string(why) : path);
            return;
        }
        using Entry = ImageFiles* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, HUEVISTA_IMAGE_FILES_ENTRY));
        if (entry == nullptr) {
            failure = "cannot load the image library " + path + ": it has no " HUEVISTA_IMAGE_FILES_ENTRY;
            return;
        }
        files = entry();
    });
    if (files == nullptr && message != nullptr) *message = failure;
    return files;
}
