#pragma once
#include "state_record/grading_values.h"
#include "window/levels_slider_view.h"
#include "window/panel_base.h"
#include "window/panel_owners.h"

class HistogramView;

// The panel's height in the window.
inline constexpr int kLevelsPanelHeight = 220;
class HoverButton;

// The levels panel: the black, mid and white handles over the histogram of the last frame, and a
// reset button. The render path hands each frame's histogram over through setHistogramData.
class LevelsPanel : public PanelBase, public LevelsListener {
public:
    explicit LevelsPanel(QWidget* parent = nullptr);

    // Outlets (made with the panel, as the window's nib lays it out).
    LevelsSliderView* levelSliderView = nullptr;
    HistogramView* histogramView = nullptr;
    HoverButton* resetButton = nullptr;

    LevelsOwner* owner() const { return owner_; }
    void setOwner(LevelsOwner* owner) { owner_ = owner; }

    // Values from the host: no report.
    void setLevels(LevelsInfo levels);
    LevelsInfo getLevels() const;

    // From the slider view.
    void LevelsChanged(LevelsSliderView* sender) override;
    void LevelsChanged(LevelsInfo levels, int pos) override;

    // Render thread, with the histogram mutex held: copies the three arrays of counts and asks
    // the main thread to redraw, without waiting.
    void setHistogramData(HistogramBuckets buckets);
    // Main thread: redisplays the histogram; on another thread it does nothing.
    void redrawHistogram();

    void resetClicked(QObject* sender);
    void awakeFromNib() override;

private:
    LevelsOwner* owner_ = nullptr;
};
