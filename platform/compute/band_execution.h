#pragma once
// Band-by-band execution of a command buffer. Each step of an image chain sweeping the whole
// texture before the next step starts moves every pixel through memory once per step; when every
// dispatch stays within its own rows, the buffer can instead run every step on a band of rows
// small enough to stay in a core's cache, then every step on the next band, bands in parallel.
// The results are those of step-by-step execution bit for bit: each pixel meets the same steps,
// prepared the same way, in the same order.
//
// A buffer runs in bands when every dispatch's kernel declares a pixel or row-local footprint
// (kernel_abi.h), every dispatch has the same grid and threadgroup size, no texture written by a
// step is bound anywhere else than as a step's texture 0 or 1, and every buffer written (buffer 0
// of a row-local step) is bound nowhere else. Anything else runs step by step.
//
// The setting HUEVISTA_COMPUTE_BANDS=0 runs every command buffer step by step.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/compute/kernel_abi.h"
#include "platform/compute/mtl_command.h"

namespace compute_detail {

// Whether band execution is on: the setting, unless a test has chosen (compute_testing.h).
bool bandExecutionEnabled();

// Whether these dispatches (none with an encoding problem) may run band by band.
bool canRunInBands(const std::vector<MTLCommandBuffer::Dispatch>& dispatches);

// A dispatch ready to run: its bindings as the kernel sees them and the state `prepare` made.
struct PreparedDispatch {
    const hv_kernel* kernel = nullptr;
    hv_dispatch args{};
    void* state = nullptr;
};

// The bindings and grid of a dispatch as the kernel sees them.
hv_dispatch kernelArguments(const MTLCommandBuffer::Dispatch& dispatch);

// Rows of threadgroups per band for dispatches over this grid: as many as fit the cache budget
// with every texture they read or write, at least one, and few enough to leave bands to share
// among the cores.
std::uint32_t bandRows(const std::vector<PreparedDispatch>& steps);

// Runs the prepared steps (all over one grid) band by band, bands in parallel.
void runInBands(const std::vector<PreparedDispatch>& steps);

}  // namespace compute_detail
