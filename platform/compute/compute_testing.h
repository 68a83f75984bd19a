#pragma once
// Hooks for tests: a device that appears after the first use, a command buffer that fails, and
// band execution on or off.

#include <cstdint>
#include <memory>
#include <string>

class MTLDevice;

namespace compute_testing {

// Adds one device to the list that MTLCopyAllDevices returns from now on and returns it.
std::shared_ptr<MTLDevice> attachDevice();

// The next command buffer committed (by any thread) ends with an error of this description
// instead of running.
void failNextCommandBuffer(std::string description);

// Used by the command buffer: true, with the description, when a failure was asked for.
bool takeForcedCommandBufferFailure(std::string& description);

// Band execution of command buffers from now on: 0 off (step by step), 1 on where the
// dispatches allow it, -1 as the setting HUEVISTA_COMPUTE_BANDS says.
void setBandExecution(int choice);
// Command buffers that have run band by band in this process so far.
std::uint64_t commandBuffersRunInBands();

}  // namespace compute_testing
