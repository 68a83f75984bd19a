#pragma once
#include "window/panel_owners.h"
#include "window/panel_base.h"

// The levels handles over the output histogram.
class LevelsPanel : public PanelBase {
public:
    using PanelBase::PanelBase;

    LevelsOwner* owner() const { return owner_; }
    void setOwner(LevelsOwner* owner) { owner_ = owner; }

    // The values the panel shows (its views come with the panel's own code).
    LevelsInfo getLevels() const { return levels_; }
    void setLevels(LevelsInfo levels) { levels_ = levels; }
    // Copies the three 256-bin counts.
    void setHistogramData(HistogramBuckets buckets)
    {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < kHistogramBinCount; ++i)
                histogram_[c][i] = buckets != nullptr && buckets[c] != nullptr ? buckets[c][i] : 0;
    }
    std::uint32_t histogramCount(int channel, int bin) const { return histogram_[channel][bin]; }

private:
    LevelsInfo levels_{0.0, 0.5, 1.0};
    std::uint32_t histogram_[3][kHistogramBinCount]{};

private:
    LevelsOwner* owner_ = nullptr;
};
