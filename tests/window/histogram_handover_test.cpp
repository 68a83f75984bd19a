// A render thread hands histograms over while the main thread draws them: both under the global
// record's histogram mutex, so every drawing sees one whole frame. Run under ThreadSanitizer.
#include "global_record/global_data.h"
#include "platform/ui/nib_object.h"
#include "tests/window/qt_test_environment.h"
#include "tests/window/window_tools_environment.h"
#include "window/histogram_view.h"
#include "window/levels_panel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>

#include <array>
#include <atomic>
#include <thread>

namespace {

TEST(HistogramHandover, RenderThreadAndDrawingShareTheHistogramMutex) {
    GlobalData* record = wintest::record();
    ASSERT_NE(record, nullptr);
    // Small and never shown: Qt splits fills of more than about 96 rows over its own thread pool,
    // whose futex-based locks ThreadSanitizer cannot see (the Qt libraries are not instrumented).
    QWidget host;
    host.resize(180, 90);
    auto* panel = new LevelsPanel(&host);
    ui::awakeFromNib(&host);
    panel->setGeometry(0, 0, 180, 90);
    panel->histogramView->setGeometry(0, 0, 180, 80);

    // Frame 0, all zero, replaces the sample histogram before the render thread starts.
    {
        std::array<std::uint32_t, 256> zero{};
        std::uint32_t* buckets[3] = {zero.data(), zero.data(), zero.data()};
        pthread_mutex_lock(&record->histogramLock);
        panel->setHistogramData(buckets);
        pthread_mutex_unlock(&record->histogramLock);
    }

    constexpr std::uint32_t frames = 300;
    std::atomic<bool> done{false};
    std::thread render([&] {
        std::array<std::array<std::uint32_t, 256>, 3> counts{};
        for (std::uint32_t frame = 1; frame <= frames; ++frame) {
            for (auto& channel : counts) channel.fill(frame);
            std::uint32_t* buckets[3] = {counts[0].data(), counts[1].data(), counts[2].data()};
            pthread_mutex_lock(&record->histogramLock);
            panel->setHistogramData(buckets);
            pthread_mutex_unlock(&record->histogramLock);
        }
        done = true;
    });

    // Draw while frames arrive; every look at the counts (under the mutex) finds one whole frame.
    HistogramBuckets own = panel->histogramView->GetBucketList();
    int draws = 0;
    auto checkWhole = [&] {
        pthread_mutex_lock(&record->histogramLock);
        const std::uint32_t first = own[0][0];
        bool whole = true;
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 256; ++j) whole = whole && own[c][j] == first;
        pthread_mutex_unlock(&record->histogramLock);
        return whole;
    };
    // The render thread posts the redraw while it holds the histogram mutex. Qt's own queue lock
    // is invisible to ThreadSanitizer, so the main thread takes the posted calls under the same
    // mutex, which makes the hand-over of the posted call visible to it.
    auto takePostedCalls = [&] {
        pthread_mutex_lock(&record->histogramLock);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        pthread_mutex_unlock(&record->histogramLock);
    };
    int torn = 0;
    do {
        (void)testenv::grabbed(*panel->histogramView);
        takePostedCalls();
        torn += checkWhole() ? 0 : 1;
        ++draws;
    } while (!done);
    render.join();
    takePostedCalls();
    EXPECT_EQ(torn, 0);
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 256; ++j) ASSERT_EQ(own[c][j], frames) << c << " " << j;
    EXPECT_GT(draws, 0);
}

}  // namespace
