/*
 * Records dispatches through an encoder and runs them on the thread that calls commit. The encoder
 * gathers bindings in its own state and copies them into the command buffer at each dispatch;
 * commit takes the whole list out and runs it in bands or step by step. The first dispatch that
 * fails sets the error status and ends the work. The mutex guards the status, the error and the
 * list, and is not held while kernels run.
 */
#include "platform/compute/mtl_command.h"

#include <tbb/blocked_range2d.h>
#include <tbb/parallel_for.h>

#include <cstdio>

#include "platform/compute/band_execution.h"
#include "platform/compute/compute_testing.h"
#include "platform/compute/thread_sanitizer.h"

namespace {

// Reported for a failure asked for by a test; the other code covers encoding mistakes and bindings
// a kernel refuses.
constexpr std::int64_t kErrorInternal = 1;
constexpr std::int64_t kErrorInvalidResource = 9;

std::mutex g_observerMutex;
std::shared_ptr<const compute_testing::CommitObserver> g_observer;

// Returns a shared copy, so commit calls the observer without the lock and a replacement made
// meanwhile cannot destroy it during the call.
std::shared_ptr<const compute_testing::CommitObserver> currentObserver() {
    std::lock_guard lock(g_observerMutex);
    return g_observer;
}

std::vector<compute_testing::RecordedDispatch> describe(const std::vector<MTLCommandBuffer::Dispatch>& work) {
    std::vector<compute_testing::RecordedDispatch> recorded;
    recorded.reserve(work.size());
    for (const MTLCommandBuffer::Dispatch& d : work) {
        compute_testing::RecordedDispatch r;
        if (d.pipeline) r.kernel = d.pipeline->function().name();
        for (const auto& texture : d.textures) r.textures.push_back(texture.get());
        for (std::size_t i = 0; i < d.buffers.size(); ++i) {
            const auto& buffer = d.buffers[i];
            std::vector<std::uint8_t> bytes;
            // The bound keeps the subtraction below from wrapping: 100 bytes at offset 96 give 4
            // bytes, at offset 100 none.
            if (buffer && d.offsets[i] <= buffer->length()) {
                const auto* start = static_cast<const std::uint8_t*>(buffer->contents()) + d.offsets[i];
                bytes.assign(start, start + (buffer->length() - d.offsets[i]));
            }
            r.buffers.push_back(std::move(bytes));
        }
        recorded.push_back(std::move(r));
    }
    return recorded;
}

}  // namespace

namespace compute_testing {

void setCommitObserver(CommitObserver observer) {
    std::lock_guard lock(g_observerMutex);
    // An empty function is stored as a null pointer, so commit need only test the pointer.
    g_observer = observer ? std::make_shared<const CommitObserver>(std::move(observer)) : nullptr;
}

}  // namespace compute_testing

void MTLCommandBuffer::enqueue() {
    std::lock_guard lock(mutex_);
    if (status_ == MTLCommandBufferStatus::NotEnqueued) status_ = MTLCommandBufferStatus::Enqueued;
}

std::shared_ptr<MTLComputeCommandEncoder> MTLCommandBuffer::computeCommandEncoder() {
    // The encoder holds the buffer weakly and does not keep it alive; the buffer itself must be
    // owned by a shared_ptr for this to work.
    return std::make_shared<MTLComputeCommandEncoder>(weak_from_this());
}

void MTLCommandBuffer::append(Dispatch dispatch) {
    std::lock_guard lock(mutex_);
    // Once commit has claimed the buffer, further dispatches are dropped without an error.
    if (status_ == MTLCommandBufferStatus::NotEnqueued || status_ == MTLCommandBufferStatus::Enqueued)
        dispatches_.push_back(std::move(dispatch));
}

MTLCommandBufferStatus MTLCommandBuffer::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::shared_ptr<const MTLError> MTLCommandBuffer::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Takes the mutex, which is not recursive, so callers must not hold it.
void MTLCommandBuffer::fail(std::int64_t code, std::string description) {
    std::lock_guard lock(mutex_);
    status_ = MTLCommandBufferStatus::Error;
    error_ = std::make_shared<MTLError>(code, std::move(description));
}

void MTLCommandBuffer::commit() {
    std::vector<Dispatch> work;
    {
        std::lock_guard lock(mutex_);
        // Checking and changing the status under one lock lets a single commit through; a repeated
        // or concurrent one returns at once.
        if (status_ != MTLCommandBufferStatus::NotEnqueued && status_ != MTLCommandBufferStatus::Enqueued) return;
        status_ = MTLCommandBufferStatus::Committed;
        // With the list moved to a local, the kernels run unlocked and other threads can still ask
        // for the status.
        work.swap(dispatches_);
    }
    // Comes before the forced failure, so a buffer made to fail is described too, with buffer
    // contents as they were before any kernel ran.
    if (const auto observer = currentObserver()) (*observer)(label_, describe(work));
    if (std::string forced; compute_testing::takeForcedCommandBufferFailure(forced)) {
        fail(kErrorInternal, std::move(forced));
        return;
    }
    if (compute_detail::bandExecutionEnabled() && compute_detail::canRunInBands(work)) {
        // On failure the error status is already set; returning here keeps it from being
        // overwritten with Completed.
        if (!runInBands(work)) return;
    } else {
        for (const Dispatch& d : work)
            if (!run(d)) return;
    }
    std::lock_guard lock(mutex_);
    status_ = MTLCommandBufferStatus::Completed;
    // `work` goes out of scope here: the bound resources are released once the work has run.
}

void MTLCommandBuffer::waitUntilCompleted() {
    // commit runs the work before it returns, so a committed buffer is already complete.
}

bool MTLCommandBuffer::prepare(const Dispatch& d, const hv_dispatch& args, void** state) {
    const hv_kernel* kernel = d.pipeline->function().kernel();
    char message[512] = {0};
    if (kernel->prepare(&args, state, message, sizeof message) == 0) return true;
    // Ends the text inside the array even if the kernel filled all 512 bytes.
    message[sizeof message - 1] = 0;
    fail(kErrorInvalidResource, "Kernel '" + d.pipeline->function().name() + "' refused its bindings: " + message);
    return false;
}

bool MTLCommandBuffer::run(const Dispatch& d) {
    if (!d.problem.empty()) {
        fail(kErrorInvalidResource, d.problem);
        return false;
    }
    const hv_kernel* kernel = d.pipeline->function().kernel();
    const hv_dispatch args = compute_detail::kernelArguments(d);
    // An empty grid counts as success, and the kernel is not even asked to prepare.
    if (args.threadgroups[0] == 0 || args.threadgroups[1] == 0 || args.threadgroups[2] == 0) return true;

    void* state = nullptr;
    if (!prepare(d, args, &state)) return false;
    const uint32_t gx = args.threadgroups[0];
#if HV_THREAD_SANITIZER
    const hv_group_range all{{0, 0, 0}, {gx, args.threadgroups[1], args.threadgroups[2]}};
    kernel->run(&args, state, &all);
#else
    // Splits the grid over z (the range's rows) and y (its columns), never over x. A 4x3x1 grid
    // may be cut into y 0..2 and y 2..3, each 4 groups wide. The call returns when every range is
    // done, so the next dispatch sees all the writes.
    tbb::parallel_for(
        tbb::blocked_range2d<uint32_t>(0, args.threadgroups[2], 0, args.threadgroups[1]),
        [&](const tbb::blocked_range2d<uint32_t>& r) {
            hv_group_range range{{0, r.cols().begin(), r.rows().begin()}, {gx, r.cols().end(), r.rows().end()}};
            kernel->run(&args, state, &range);
        });
#endif
    // Must follow the parallel loop, since all its ranges read this one state.
    kernel->release(state);
    return true;
}

bool MTLCommandBuffer::runInBands(const std::vector<Dispatch>& work) {
    // Every step is prepared before the first band runs. A step that refuses its bindings ends
    // the buffer as it would step by step: the steps before it have run, none after it.
    std::vector<compute_detail::PreparedDispatch> steps;
    steps.reserve(work.size());
    bool refused = false;
    for (const Dispatch& d : work) {
        compute_detail::PreparedDispatch step;
        step.kernel = d.pipeline->function().kernel();
        step.args = compute_detail::kernelArguments(d);
        // The refusal is already recorded as the buffer's error. The refused step stays out of the
        // list, so it is neither run nor released.
        if (!prepare(d, step.args, &step.state)) {
            refused = true;
            break;
        }
        steps.push_back(step);
    }
    compute_detail::runInBands(steps);
    // Each band passes through every step, so no state can be released before the last band ends.
    for (const auto& step : steps) step.kernel->release(step.state);
    return !refused;
}

void MTLComputeCommandEncoder::setComputePipelineState(std::shared_ptr<MTLComputePipelineState> pipeline) {
    state_.pipeline = std::move(pipeline);
}

void MTLComputeCommandEncoder::setTexture(std::shared_ptr<MTLTexture> texture, NSUInteger index) {
    if (index >= HV_KERNEL_MAX_TEXTURES) {
        // Setters have no way to return an error, so the mistake travels with the next dispatch
        // and the earlier bindings stay as they were.
        state_.problem = "texture index " + std::to_string(index) + " is out of range";
        return;
    }
    state_.textures[index] = std::move(texture);
}

void MTLComputeCommandEncoder::setBuffer(std::shared_ptr<MTLBuffer> buffer, NSUInteger offset, NSUInteger index) {
    if (index >= HV_KERNEL_MAX_BUFFERS) {
        state_.problem = "buffer index " + std::to_string(index) + " is out of range";
        return;
    }
    // An offset equal to the length is accepted and leaves zero bytes to the kernel.
    if (buffer && offset > buffer->length()) {
        state_.problem = "buffer offset " + std::to_string(offset) + " lies past the buffer's end";
        return;
    }
    state_.buffers[index] = std::move(buffer);
    state_.offsets[index] = offset;
}

void MTLComputeCommandEncoder::dispatchThreadgroups(MTLSize threadgroups, MTLSize threadsPerThreadgroup) {
    if (ended_) return;
    auto buffer = buffer_.lock();
    if (!buffer) return;
    // A copy, so pipeline and bindings carry over to the next dispatch and later setter calls
    // leave this one alone.
    MTLCommandBuffer::Dispatch d = state_;
    d.threadgroups = threadgroups;
    d.threadsPerThreadgroup = threadsPerThreadgroup;
    if (d.problem.empty() && !d.pipeline) d.problem = "dispatch without a compute pipeline";
    // Kernels take sizes as 32-bit values; 4294967296 would be cut to 0 and pass for an empty
    // grid.
    const auto fits = [](NSUInteger v) { return v <= 0xffffffffu; };
    if (d.problem.empty() && (!fits(threadgroups.width) || !fits(threadgroups.height) || !fits(threadgroups.depth) ||
                              !fits(threadsPerThreadgroup.width) || !fits(threadsPerThreadgroup.height) ||
                              !fits(threadsPerThreadgroup.depth)))
        d.problem = "dispatch size out of range";
    // A mistake belongs to one dispatch; the copy keeps it and the following dispatch starts
    // without it.
    state_.problem.clear();
    buffer->append(std::move(d));
}

// Drops the encoder's hold on its bindings; dispatches already recorded keep their own.
void MTLComputeCommandEncoder::endEncoding() {
    ended_ = true;
    state_ = {};
}

std::shared_ptr<MTLCommandBuffer> MTLCommandQueue::commandBuffer() {
    return std::make_shared<MTLCommandBuffer>(device_);
}
