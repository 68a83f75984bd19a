/*
 * Finds, loads and caches kernel libraries, and looks up their kernels by name. loadLibrary keeps
 * one library per path for the life of the process, and newFunctionWithName wraps an exported
 * symbol once its interface has been checked.
 */
#include "platform/compute/mtl_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/log/shr_log.h"

std::shared_ptr<MTLFunction> MTLLibrary::newFunctionWithName(const char* name) const {
    // On Linux a null handle would make dlsym search the whole process, so it is turned away
    // first.
    if (!name || !handle_) return nullptr;
    const auto* kernel = static_cast<const hv_kernel*>(dlsym(handle_, name));
    // The version is compared before the entry points, whose layout is only known when it matches.
    if (!kernel || kernel->abi_version != HV_KERNEL_ABI_VERSION || !kernel->prepare || !kernel->run || !kernel->release)
        return nullptr;
    return std::make_shared<MTLFunction>(name, kernel, footprintOf(name));
}

std::uint32_t MTLLibrary::footprintOf(const char* name) const {
    const auto* table = static_cast<const hv_kernel_footprint*>(dlsym(handle_, "hv_kernel_footprints"));
    // An entry with a null name ends the table; a library without the table skips the loop.
    for (; table && table->kernel; ++table) {
        if (std::strcmp(table->kernel, name) != 0) continue;
        const std::uint32_t f = table->footprint;
        return f == HV_FOOTPRINT_PIXEL || f == HV_FOOTPRINT_ROW_LOCAL ? f : HV_FOOTPRINT_OTHER;
    }
    return HV_FOOTPRINT_OTHER;
}

namespace compute_detail {

std::string defaultLibraryPath() {
    if (const char* setting = std::getenv("HUEVISTA_KERNEL_LIBRARY"); setting && *setting) return setting;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / "libhv_kernels.so";
        // A failed check counts as absent and falls through.
        if (std::filesystem::exists(beside, ec)) return beside.string();
    }
#ifdef HUEVISTA_KERNEL_LIBRARY_BUILD_PATH
    return HUEVISTA_KERNEL_LIBRARY_BUILD_PATH;
#else
    return "libhv_kernels.so";
#endif
}

std::shared_ptr<MTLLibrary> loadLibrary(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<MTLLibrary>> loaded;
    // Held across dlopen, so threads asking for one path at once load it once.
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        shrLog("Could not load the kernel library %s: %s\n", path.c_str(), why ? why : "unknown error");
        // Failures are not cached, so a later call tries again.
        return nullptr;
    }
    auto library = std::make_shared<MTLLibrary>(path, handle);
    loaded.emplace(path, library);
    return library;
}

}  // namespace compute_detail
