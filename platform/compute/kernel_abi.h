#pragma once
// The boundary between the compute layer and the kernel library.
//
// The kernel library is a shared object that exports one constant `hv_kernel` per kernel,
// under the kernel's own name as a C symbol ("ApplyLevels", "CopyTexture", ...). The layer
// finds it with dlsym. A dispatch runs in three steps:
//   1. `prepare` checks the bindings once and builds whatever every pixel shares (tables,
//      matrices, curve segments); it may refuse the dispatch with a message, which becomes
//      the command buffer's error;
//   2. `run` is called from several threads at once, each time with a range of threadgroups;
//      it must only write what its own threadgroups cover, and must bound its writes to the
//      textures and buffers (grids overshoot the image);
//   3. `release` frees what `prepare` made.
// Kernels never rely on threadgroup barriers.
//
// The library also exports a table of every kernel's footprint, `hv_kernel_footprints`: how far a
// dispatch's reads and writes reach from the pixels of the threadgroups it is run on. With every
// dispatch of a command buffer contained in its own rows, the layer may run the buffer band by
// band (every step on a few rows, then every step on the next rows) instead of step by step.
//
// Every pointer here is plain C so that the library and the layer agree without sharing
// C++ types across the boundary.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HV_KERNEL_ABI_VERSION 1u
#define HV_KERNEL_MAX_TEXTURES 8
#define HV_KERNEL_MAX_BUFFERS 8

// Pixel formats, the values of the platform's pixel-format enumeration.
#define HV_PIXEL_FORMAT_INVALID 0u
#define HV_PIXEL_FORMAT_R32_FLOAT 55u
#define HV_PIXEL_FORMAT_BGRA8_UNORM 80u
#define HV_PIXEL_FORMAT_RGBA16_FLOAT 115u
#define HV_PIXEL_FORMAT_RGBA32_FLOAT 125u

// One bound texture. `data` is null when nothing is bound at that index. Texels are stored
// row after row, slice after slice; components are in memory order (a BGRA8 texture gives
// blue first), which is what the channel-reordering kernel relies on.
typedef struct hv_texture_binding {
    unsigned char* data;
    uint32_t pixel_format;
    uint32_t dimensions;  // 2 or 3
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t bytes_per_texel;
    uint64_t bytes_per_row;
    uint64_t bytes_per_image;
} hv_texture_binding;

// One bound buffer, already advanced by its binding offset. `data` is null when nothing is
// bound at that index; `length` counts the bytes from the offset to the buffer's end.
typedef struct hv_buffer_binding {
    unsigned char* data;
    uint64_t length;
} hv_buffer_binding;

typedef struct hv_dispatch {
    hv_texture_binding textures[HV_KERNEL_MAX_TEXTURES];
    hv_buffer_binding buffers[HV_KERNEL_MAX_BUFFERS];
    uint32_t threadgroups[3];
    uint32_t threads_per_threadgroup[3];
} hv_dispatch;

// A box of threadgroups, [begin, end) on each axis.
typedef struct hv_group_range {
    uint32_t begin[3];
    uint32_t end[3];
} hv_group_range;

// Footprints. A kernel the table does not list counts as HV_FOOTPRINT_OTHER. A kernel declaring
// HV_FOOTPRINT_PIXEL or HV_FOOTPRINT_ROW_LOCAL also reads no texel of textures 0 and 1 in
// `prepare` (it may be prepared before the steps ahead of it have run), and a range's result does
// not depend on the other ranges run with it.
// Anything not below (neighbours, whole-image reads, buffers read and written): step by step.
#define HV_FOOTPRINT_OTHER 0u
// The pixel (x, y) of a range is read from textures 0 and 1 and written to texture 1 only at
// (x, y); every other texture and every buffer bound is only read.
#define HV_FOOTPRINT_PIXEL 1u
// A range reads texture 0 only in its own rows and writes no texture: only buffer 0, in places
// that no other row writes; every other binding is only read.
#define HV_FOOTPRINT_ROW_LOCAL 2u

typedef struct hv_kernel_footprint {
    const char* kernel;  // the kernel's C name; null ends the table
    uint32_t footprint;
} hv_kernel_footprint;

typedef struct hv_kernel {
    uint32_t abi_version;  // HV_KERNEL_ABI_VERSION
    // Returns 0 and sets *state (possibly to null), or returns non-zero with a message of at
    // most message_size bytes (terminated) in `message`.
    int (*prepare)(const hv_dispatch* dispatch, void** state, char* message, size_t message_size);
    void (*run)(const hv_dispatch* dispatch, const void* state, const hv_group_range* range);
    void (*release)(void* state);
} hv_kernel;

#ifdef __cplusplus
}
#endif
