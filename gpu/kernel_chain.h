#pragma once
// The kernel chain of one frame or one exported cube: the camera packs and cached GPU objects
// checked out, one command buffer encoding the whole grade over a float working texture, the
// wait for the GPU, the histogram, and everything checked back in.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/compute/metal.h"
#include "platform/host/fx_error.h"
#include "state_record/huevista_data.h"

struct GlobalData;

// Where one render of the chain runs: the GPU, the texture it grades into and the one it grades
// from, and a queue of that GPU that the caller lends for the whole render (null: none).
struct ChainTarget {
    std::uint64_t registryID = 0;
    std::shared_ptr<MTLTexture> destination;
    std::shared_ptr<MTLTexture> source;
    std::shared_ptr<MTLCommandQueue> callerQueue;
};

// Grades the target's source into its destination (or the destination in place when
// data->lutRender is set, with no source) on the GPU of its registry id, with a command queue
// borrowed from that GPU's pool once the frame's packs and GPU objects are checked out and
// returned when the GPU has finished. (A render waiting for the render lock thus holds no queue,
// and the camera-match composition that another render runs under that lock can borrow one.) A
// caller that holds a queue of that GPU for longer work (the LUT export, which reads the cube back
// on it) lends it as the target's `callerQueue`: the chain then runs on it and neither borrows
// nor returns one.
//
// The record must carry width, height, pixelFormat and lutRender; the call writes
// histogramWanted, and clears the flags of a pack that no longer loads. histogramRequest is the
// instance's histogram flag: taken (and cleared) by this render; the histogram goes to the
// window's controller only when the command buffer completed without error (a failed render sets
// the flag again for the next one).
//
// Errors (FxPlugErrorDomain): 101001 no global record; 5 a tile without pixels or without its
// texture; 101002 the GPU objects could not be gathered; 101000 (at once, without waiting) every
// command queue of the GPU is in use, or no GPU has that id; 101003 "Error: render failed: ..." when
// the frame could not be encoded or its command buffer failed. Every pack and GPU object is
// checked in on every path, and the render lock is never held while encoding or waiting.
bool RenderKernelChain(GlobalData* global, const ChainTarget& target, HuevistaData* data,
                       std::atomic<bool>& histogramRequest, FxError* error);

// Logs "Failed to get command queue for rendering!" and stores error 101000.
bool NoCommandQueue(FxError* error);
