#pragma once
#include "platform/ui/view.h"
#include "state_record/grading_values.h"

#include <array>
#include <cstdint>

// The red, green and blue histograms of the last rendered frame. Not flipped. The counts are
// copied in by the render path and read for drawing, both under the global record's histogram
// mutex, so a drawing never sees half a frame.
class HistogramView : public ui::View {
public:
    explicit HistogramView(QWidget* parent = nullptr);
    ~HistogramView() override;

    // The view's own three arrays of 256 counts (red, green, blue).
    HistogramBuckets GetBucketList() { return bucketList_; }
    // Fills the sample histogram shown until the first frame's counts arrive.
    void setDebugValues();

    void awakeFromNib() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawRect(QPainter& painter);
    void drawCounts(QPainter& painter, double width);  // the caller holds the histogram mutex

    std::array<std::uint32_t*, 3> buckets_{};
    HistogramBuckets bucketList_ = nullptr;
};
