#pragma once
// Hooks for tests: a device that appears after the first use, a command buffer that fails, band
// execution on or off, and a record of what each committed command buffer runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MTLDevice;
class MTLTexture;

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

// One dispatch of a committed command buffer: its kernel's function name, the textures bound at
// each index (for identity only; null where none), and a copy of each bound buffer's bytes from
// its offset on (empty where none).
struct RecordedDispatch {
    std::string kernel;
    std::vector<const MTLTexture*> textures;
    std::vector<std::vector<std::uint8_t>> buffers;
};
using CommitObserver = std::function<void(const std::string& label, const std::vector<RecordedDispatch>& dispatches)>;
// From now on every command buffer committed (by any thread) is described to `observer` before it
// runs; an empty observer stops the recording.
void setCommitObserver(CommitObserver observer);

}  // namespace compute_testing
