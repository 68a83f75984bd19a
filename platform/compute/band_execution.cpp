/*
 * Decides whether a series of compute dispatches can run band by band, and runs it that way.
 * Instead of finishing one step over the whole grid before the next, each band of threadgroup rows
 * goes through all steps in order. canRunInBands judges the dispatches, kernelArguments flattens
 * one into the form a kernel takes, and runInBands executes the prepared steps with the band
 * height from bandRows. Bands run concurrently and in no fixed order, so steps must first have
 * passed canRunInBands.
 */
#include "platform/compute/band_execution.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/compute/compute_testing.h"
#include "platform/compute/thread_sanitizer.h"

namespace compute_detail {
namespace {

// Bytes of texture rows a band may touch: a good part of a core's second-level cache, leaving
// room for the kernels' tables and the next band's first rows.
constexpr std::uint64_t kBandBytes = 384 * 1024;
// Bands a grid is cut into at least, where it has that many rows of threadgroups, so that one
// command buffer still spreads over the cores.
constexpr std::uint64_t kMinBands = 16;

// -1: follow the setting; 0 or 1: a test's choice.
std::atomic<int> g_bandChoice{-1};
std::atomic<std::uint64_t> g_bandedBuffers{0};

bool sameSize(const MTLSize& a, const MTLSize& b) {
    return a.width == b.width && a.height == b.height && a.depth == b.depth;
}

}  // namespace

// A test's choice is looked up on each call and wins. The environment is read once, on the first
// call without such a choice, so changing the variable later has no effect; only the exact text 0
// switches bands off.
bool bandExecutionEnabled() {
    const int choice = g_bandChoice.load();
    if (choice >= 0) return choice != 0;
    static const bool fromSetting = [] {
        const char* setting = std::getenv("HUEVISTA_COMPUTE_BANDS");
        return !(setting && std::strcmp(setting, "0") == 0);
    }();
    return fromSetting;
}

bool canRunInBands(const std::vector<MTLCommandBuffer::Dispatch>& dispatches) {
    if (dispatches.size() < 2) return false;
    const MTLSize grid = dispatches.front().threadgroups;
    const MTLSize group = dispatches.front().threadsPerThreadgroup;
    if (grid.width == 0 || grid.height == 0 || grid.depth == 0) return false;
    std::set<const MTLTexture*> writtenTextures;
    std::set<const MTLBuffer*> writtenBuffers;
    for (const auto& d : dispatches) {
        if (!d.problem.empty() || !d.pipeline) return false;
        // One group range, taken from the first step's grid, is passed to every step, so all grids
        // must match.
        if (!sameSize(d.threadgroups, grid) || !sameSize(d.threadsPerThreadgroup, group)) return false;
        const std::uint32_t footprint = d.pipeline->function().footprint();
        if (footprint == HV_FOOTPRINT_PIXEL) {
            if (d.textures[1]) writtenTextures.insert(d.textures[1].get());
        } else if (footprint == HV_FOOTPRINT_ROW_LOCAL) {
            // A failed insert means an earlier step already writes this buffer, which rules bands
            // out.
            if (d.buffers[0] && !writtenBuffers.insert(d.buffers[0].get()).second) return false;
        } else {
            return false;
        }
    }
    // This needs a second pass because the written sets must be complete: even an early step may
    // not read what a later step writes, since another band may already have run that later step.
    for (const auto& d : dispatches) {
        // Textures beyond 0 and 1 may be read anywhere: none may be written by a step.
        for (int i = 2; i < HV_KERNEL_MAX_TEXTURES; ++i)
            if (d.textures[i] && writtenTextures.count(d.textures[i].get())) return false;
        // A written buffer is bound only where it is written.
        const bool writes = d.pipeline->function().footprint() == HV_FOOTPRINT_ROW_LOCAL;
        // Slot 0 of a row-local step is its own output and is skipped; for a pixel step slot 0 is
        // an input and is checked.
        for (int i = writes ? 1 : 0; i < HV_KERNEL_MAX_BUFFERS; ++i)
            if (d.buffers[i] && writtenBuffers.count(d.buffers[i].get())) return false;
    }
    return true;
}

hv_dispatch kernelArguments(const MTLCommandBuffer::Dispatch& d) {
    hv_dispatch args{};
    for (int i = 0; i < HV_KERNEL_MAX_TEXTURES; ++i)
        if (d.textures[i]) args.textures[i] = d.textures[i]->binding();
    for (int i = 0; i < HV_KERNEL_MAX_BUFFERS; ++i) {
        if (!d.buffers[i]) continue;
        // Pointer and length move by the same offset: a 4096-byte buffer bound at 256 appears as
        // 3840 bytes.
        args.buffers[i].data = static_cast<unsigned char*>(d.buffers[i]->contents()) + d.offsets[i];
        args.buffers[i].length = d.buffers[i]->length() - d.offsets[i];
    }
    args.threadgroups[0] = static_cast<uint32_t>(d.threadgroups.width);
    args.threadgroups[1] = static_cast<uint32_t>(d.threadgroups.height);
    args.threadgroups[2] = static_cast<uint32_t>(d.threadgroups.depth);
    args.threads_per_threadgroup[0] = static_cast<uint32_t>(d.threadsPerThreadgroup.width);
    args.threads_per_threadgroup[1] = static_cast<uint32_t>(d.threadsPerThreadgroup.height);
    args.threads_per_threadgroup[2] = static_cast<uint32_t>(d.threadsPerThreadgroup.depth);
    return args;
}

// Picks the band height in rows of threadgroups: as many as fit the byte budget, but few enough to
// leave work for several cores. A texture that one step writes and the next reads is counted once.
std::uint32_t bandRows(const std::vector<PreparedDispatch>& steps) {
    if (steps.empty()) return 1;
    const hv_dispatch& grid = steps.front().args;
    std::set<const unsigned char*> seen;
    std::uint64_t rowBytes = 0;
    for (const auto& s : steps)
        for (int i = 0; i < 2; ++i) {
            const hv_texture_binding& t = s.args.textures[i];
            if (t.data && seen.insert(t.data).second) rowBytes += t.bytes_per_row;
        }
    const std::uint64_t groupRowBytes = std::max<std::uint64_t>(1, rowBytes * grid.threads_per_threadgroup[1]);
    const std::uint64_t rows = grid.threadgroups[1];
    const std::uint64_t fitting = std::max<std::uint64_t>(1, kBandBytes / groupRowBytes);
    const std::uint64_t spread = std::max<std::uint64_t>(1, rows * grid.threadgroups[2] / kMinBands);
    // Two textures of 16384 bytes per row and groups 4 rows high need 131072 bytes per group row,
    // so 3 fit. With 270 group rows and depth 1 the spread allows 16, and the result is 3. It is
    // at least 1 for a non-empty grid, which runInBands relies on when dividing by it.
    return static_cast<std::uint32_t>(std::min({fitting, spread, rows}));
}

void runInBands(const std::vector<PreparedDispatch>& steps) {
    if (steps.empty()) return;
    ++g_bandedBuffers;
    const hv_dispatch& grid = steps.front().args;
    const std::uint32_t gx = grid.threadgroups[0], gy = grid.threadgroups[1], gz = grid.threadgroups[2];
    const std::uint32_t rows = bandRows(steps);
    // Rounds up so that a shorter last band covers the remainder: 271 rows in bands of 3 give 91
    // bands, the last with one row.
    const std::uint32_t perSlice = (gy + rows - 1) / rows;
    const std::size_t bands = std::size_t(perSlice) * gz;
    const auto runBand = [&](std::size_t band) {
        // Bands are numbered slice after slice: with 90 per slice and 3 rows each, band 95 is
        // slice 1 starting at row 15.
        const std::uint32_t z = static_cast<std::uint32_t>(band / perSlice);
        const std::uint32_t y0 = static_cast<std::uint32_t>(band % perSlice) * rows;
        const hv_group_range range{{0, y0, z}, {gx, std::min(gy, y0 + rows), z + 1}};
        for (const PreparedDispatch& s : steps) s.kernel->run(&s.args, s.state, &range);
    };
#if HV_THREAD_SANITIZER
    // See mtl_command.cpp: under ThreadSanitizer the work stays on the committing thread.
    for (std::size_t band = 0; band < bands; ++band) runBand(band);
#else
    // The call returns only when all bands are done, so the lambdas can capture locals by
    // reference.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, bands, 1), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t band = r.begin(); band != r.end(); ++band) runBand(band);
    });
#endif
}

}  // namespace compute_detail

namespace compute_testing {

// Any negative choice hands control back to the environment setting.
void setBandExecution(int choice) { compute_detail::g_bandChoice = choice < 0 ? -1 : (choice ? 1 : 0); }

std::uint64_t commandBuffersRunInBands() { return compute_detail::g_bandedBuffers.load(); }

}  // namespace compute_testing
