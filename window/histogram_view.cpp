/*
 * Owns three count arrays and draws them as overlapping coloured shapes with bars at the two ends.
 * Waking zeroes the arrays and loads a sample; the render path later writes through the pointer
 * from GetBucketList. Painting draws the backdrop first, then takes the record's histogram lock
 * and turns the counts into polygons and bars.
 */
#include "window/histogram_view.h"

#include "global_record/global_data.h"
#include "gpu/pthread_lock_guard.h"
#include "platform/ui/ns_color.h"
#include "window/geometry/histogram_geometry.h"
#include "window/window_controller_access.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

HistogramView::HistogramView(QWidget* parent) : ui::View(parent) {
    // The arrays exist from the start, so a hand-over before the nib wakes has somewhere to go.
    for (auto& channel : buckets_) channel = new std::uint32_t[kHistogramBinCount]();
    // This points into the view's own array member, so the pointer handed out is good only while
    // the view lives.
    bucketList_ = buckets_.data();
}

HistogramView::~HistogramView() {
    for (auto*& channel : buckets_) {
        delete[] channel;
        channel = nullptr;
    }
}

// While the nib wakes, the window is not yet known to the render path: nothing hands counts over.
void HistogramView::awakeFromNib() {
    for (auto* channel : buckets_) std::fill(channel, channel + kHistogramBinCount, 0u);
    setDebugValues();
}

void HistogramView::setDebugValues() {
    histogram_geometry::fill_sample_histogram(buckets_[0], buckets_[1], buckets_[2]);
}

void HistogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawRect(painter);
}

void HistogramView::drawRect(QPainter& painter) {
    const double w = width();
    const double h = height();
    painter.fillRect(rect(), Qt::black);
    const QColor line = NSColor::rgb(0x161616, 1.0f);
    painter.fillRect(toQt(QRectF(20.0, 0.0, 1.0, h)), line);
    painter.fillRect(toQt(QRectF(w - 20.0, 0.0, 1.0, h)), line);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Colours add up where channels overlap: on black, the three fills together give 0.4 + 0.1 +
    // 0.1 = 0.6 in each component, a neutral grey.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    // Shapes are given y up.
    painter.translate(0.0, h);
    // With the origin moved to the bottom edge and y flipped, a shape's point at y = 10 lands at h
    // - 10 from the top.
    painter.scale(1.0, -1.0);

    // The counts are read under the histogram mutex, the one under which a render hands them over.
    if (GlobalData* record = windowGlobalRecord()) {
        PthreadLockGuard lock(record->histogramLock);
        drawCounts(painter, w);
    } else {
        // Without a global record there is no mutex to take, so the view's arrays are drawn as
        // they are.
        drawCounts(painter, w);
    }
    painter.restore();
}

void HistogramView::drawCounts(QPainter& painter, double w) {
    static const QColor fills[3] = {QColor::fromRgbF(0.4f, 0.1f, 0.1f), QColor::fromRgbF(0.1f, 0.4f, 0.1f),
                                    QColor::fromRgbF(0.1f, 0.1f, 0.4f)};
    static const QColor full[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    {
        for (int c = 0; c < 3; ++c) {
            const auto vertices = histogram_geometry::channel_polygon(buckets_[c], w);
            QPainterPath path;
            path.moveTo(vertices[0].x, vertices[0].y);
            for (std::size_t i = 1; i < vertices.size(); ++i) path.lineTo(vertices[i].x, vertices[i].y);
            path.closeSubpath();
            painter.fillPath(path, fills[c]);
        }
        // A second pass, so that the bars are painted after all three polygons and no later
        // channel's shape is laid over them.
        for (int c = 0; c < 3; ++c) {
            for (const auto& b : {histogram_geometry::low_end_bar(buckets_[c], c),
                                  histogram_geometry::high_end_bar(buckets_[c], c, w)}) {
                const QRectF r(b.x, b.y, b.width, b.height);
                painter.fillRect(r, full[c]);
                painter.setPen(QPen(Qt::black, 1.0));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
        }
    }
}
