/*
 * Places a histogram, a levels strip and a reset button, and passes levels between the strip and
 * the panel's owner. Edits arrive through the listener calls and go on to the owner, while values
 * set from outside go straight to the strip and are not reported. Histogram counts are copied on
 * the caller's thread and the redraw is queued to the panel's thread. awakeFromNib has to run
 * first, since it makes the panel the strip's listener.
 */
#include "window/levels_panel.h"

#include "window/histogram_view.h"
#include "window/hover_button.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <cstring>

LevelsPanel::LevelsPanel(QWidget* parent) : PanelBase(parent) {
    // The histogram is tall enough for its highest column (174 points).
    resize(438, kLevelsPanelHeight);
    histogramView = new HistogramView(this);
    // Y grows upwards: the strip fills 14 to 28 and the histogram 30 to 220, flush with the
    // panel's top.
    ui::setFrame(histogramView, QRectF(0.0, 30.0, 408.0, 190.0));
    levelSliderView = new LevelsSliderView(this);
    ui::setFrame(levelSliderView, QRectF(0.0, 14.0, 408.0, 14.0));
    resetButton = new HoverButton(this);
    ui::setFrame(resetButton, QRectF(414.0, 196.0, 16.0, 24.0));
    QObject::connect(resetButton, &QPushButton::clicked, this, [this] { resetClicked(resetButton); });
}

void LevelsPanel::awakeFromNib() {
    if (levelSliderView != nullptr) levelSliderView->setOwner(this);
    const double height = (histogramView != nullptr ? histogramView->height() : 0.0) +
                          (levelSliderView != nullptr ? levelSliderView->height() : 0.0);
    // The hover band hangs down from the button's top edge: 190 + 14 = 204 high, so it spans y 16
    // to 220 across the whole panel.
    addTrackingForButton(resetButton, height);
}

void LevelsPanel::setLevels(LevelsInfo levels) {
    if (levelSliderView == nullptr) return;
    levelSliderView->setLevels(levels);
    levelSliderView->setNeedsDisplay();
}

LevelsInfo LevelsPanel::getLevels() const {
    return levelSliderView != nullptr ? levelSliderView->levels() : LevelsInfo{};
}

void LevelsPanel::LevelsChanged(LevelsSliderView* sender) {
    if (owner_ != nullptr && sender != nullptr) owner_->LevelsChanged(sender->levels());
}

void LevelsPanel::LevelsChanged(LevelsInfo levels, int pos) {
    if (owner_ != nullptr) owner_->LevelsChanged(levels, pos);
}

void LevelsPanel::setHistogramData(HistogramBuckets buckets) {
    if (histogramView == nullptr || buckets == nullptr) return;
    HistogramBuckets own = histogramView->GetBucketList();
    for (int c = 0; c < 3; ++c) {
        // A null channel keeps the counts it had from an earlier call.
        if (buckets[c] != nullptr) std::memcpy(own[c], buckets[c], sizeof(std::uint32_t) * kHistogramBinCount);
    }
    // Posted to the panel, so a panel that is gone by then drops it.
    QMetaObject::invokeMethod(
        this, [this] { redrawHistogram(); }, Qt::QueuedConnection);
}

void LevelsPanel::redrawHistogram() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
    if (histogramView != nullptr) histogramView->setNeedsDisplay();
}

void LevelsPanel::resetClicked(QObject* sender) {
    // The strip reports the reset itself, so the owner hears of it through LevelsChanged.
    if (sender != nullptr && sender == resetButton && levelSliderView != nullptr) levelSliderView->resetLevels();
}
