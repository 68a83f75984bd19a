#pragma once
// Hooks for tests: a device that appears after the first use, and a command buffer that fails.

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

}  // namespace compute_testing
