#pragma once
// The kernel library (the bundle's default library), its functions and the pipelines made
// from them. The library is a shared object; a function is the `hv_kernel` it exports under
// the kernel's name.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/compute/kernel_abi.h"
#include "platform/compute/mtl_types.h"

class MTLFunction {
public:
    MTLFunction(std::string name, const hv_kernel* kernel, std::uint32_t footprint = HV_FOOTPRINT_OTHER)
        : name_(std::move(name)), kernel_(kernel), footprint_(footprint) {}
    const std::string& name() const { return name_; }
    const hv_kernel* kernel() const { return kernel_; }
    // What the library's footprint table says of the kernel (HV_FOOTPRINT_*).
    std::uint32_t footprint() const { return footprint_; }

private:
    std::string name_;
    const hv_kernel* kernel_;
    std::uint32_t footprint_;
};

class MTLLibrary {
public:
    // `handle` is the loaded shared object; it stays loaded until the process ends, since
    // pipelines made from its functions may be used until then.
    MTLLibrary(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}
    const std::string& path() const { return path_; }

    // The function of that name, or null when the library lacks it (or it was built for
    // another interface version). Its footprint is the library's table entry for the name;
    // HV_FOOTPRINT_OTHER when the table or the entry is missing or holds an unknown value.
    std::shared_ptr<MTLFunction> newFunctionWithName(const char* name) const;

private:
    std::uint32_t footprintOf(const char* name) const;

    std::string path_;
    void* handle_;
};

class MTLComputePipelineState {
public:
    explicit MTLComputePipelineState(std::shared_ptr<const MTLFunction> function) : function_(std::move(function)) {}

    // A threadgroup is a block of pixels: threadExecutionWidth texels of a row, and
    // maxTotalThreadsPerThreadgroup / threadExecutionWidth rows.
    NSUInteger threadExecutionWidth() const { return 64; }
    NSUInteger maxTotalThreadsPerThreadgroup() const { return 1024; }
    const MTLFunction& function() const { return *function_; }

private:
    std::shared_ptr<const MTLFunction> function_;
};

namespace compute_detail {

// Where the default library is looked for: the setting HUEVISTA_KERNEL_LIBRARY when set;
// else "libhv_kernels.so" beside the running executable when it is there; else the kernel
// library of the build tree (developer builds and tests).
std::string defaultLibraryPath();

// Loads (once per path) the library at `path`; null when it cannot be loaded.
std::shared_ptr<MTLLibrary> loadLibrary(const std::string& path);

}  // namespace compute_detail
