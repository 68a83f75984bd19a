/*
 * Takes over an allocated block and keeps its length and options.
 */
#include "platform/compute/mtl_buffer.h"

MTLBuffer::MTLBuffer(compute_detail::AlignedBytes bytes, NSUInteger length, MTLResourceOptions options)
    : bytes_(std::move(bytes)), length_(length), options_(options) {}
