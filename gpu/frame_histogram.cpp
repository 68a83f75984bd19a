/*
 * Sizes the reduced copy, tallies its texels and passes the tallies on. The row count worked out
 * here fixes both the buffer the GPU fills and how far the CPU reads.
 */
#include "gpu/frame_histogram.h"

#include <memory>

#include "global_record/global_data.h"
#include "global_record/popup_controller_interface.h"
#include "gpu/pthread_lock_guard.h"

std::int32_t HistogramRowCount(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    // A 1920 x 1080 tile gives 270 rows; a 1920 x 2 tile gives 0.5, hence 0 rows and no histogram.
    const float rows = static_cast<float>(height) / static_cast<float>(width) * 480.0f;
    // Compared as float, so a huge quotient never reaches the integer conversion.
    return rows >= static_cast<float>(kMaxHistogramRows) ? kMaxHistogramRows : static_cast<std::int32_t>(rows);
}

HistogramCounts CountHistogram(const std::uint8_t* texels, std::int32_t rows) {
    HistogramCounts counts;
    // Returns before `texels` is touched, so a null pointer is fine with zero rows.
    if (rows <= 0) return counts;
    const std::uint64_t n = static_cast<std::uint64_t>(rows) * kHistogramWidth;
    for (std::uint64_t i = 0; i < n; ++i, texels += 4) {
        ++counts.red[texels[0]];
        ++counts.green[texels[1]];
        ++counts.blue[texels[2]];
    }
    return counts;
}

void HandOverHistogram(GlobalData& global, HistogramCounts& counts) {
    std::uint32_t* buckets[3] = {counts.red.data(), counts.green.data(), counts.blue.data()};
    PthreadLockGuard histogramLock(global.histogramLock);
    if (const std::shared_ptr<PopupControllerInterface> controller = global.controller.load()) {
        controller->setHistogramData(buckets);
    }
}
