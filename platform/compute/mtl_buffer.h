#pragma once
// A block of memory that kernels read and write: parameter blocks, curve points, matrices,
// cubes and read-back images. The CPU sees it through `contents`.

#include <memory>

#include "platform/compute/aligned_storage.h"
#include "platform/compute/mtl_types.h"

class MTLDevice;

class MTLBuffer {
public:
    // Made by MTLDevice::newBufferWithLength / newBufferWithBytes.
    MTLBuffer(compute_detail::AlignedBytes bytes, NSUInteger length, MTLResourceOptions options);

    void* contents() const { return bytes_.get(); }
    NSUInteger length() const { return length_; }
    MTLResourceOptions resourceOptions() const { return options_; }

private:
    compute_detail::AlignedBytes bytes_;
    NSUInteger length_;
    MTLResourceOptions options_;
};
