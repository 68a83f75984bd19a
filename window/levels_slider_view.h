#pragma once
#include "platform/ui/view.h"
#include "state_record/grading_values.h"

class LevelsSliderView;

// Who hears of the levels handles' edits: the levels panel.
class LevelsListener {
public:
    virtual ~LevelsListener() = default;
    virtual void LevelsChanged(LevelsSliderView* sender) = 0;
    virtual void LevelsChanged(LevelsInfo levels, int pos) = 0;
};

// A strip with three pointer handles for the black, mid and white points. Flipped (y down).
// Handles are drawn at v (w - 40) + 20 but grabbed and dragged on v (w - 43) + 22.
class LevelsSliderView : public ui::View {
public:
    explicit LevelsSliderView(QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    LevelsListener* owner() const { return owner_; }
    void setOwner(LevelsListener* owner) { owner_ = owner; }

    // Plain: no redisplay, no report.
    LevelsInfo levels() const { return levels_; }
    void setLevels(LevelsInfo levels) { levels_ = levels; }
    // Back to (0, 0.5, 1), reported to the owner.
    void resetLevels();

    int selectionLock() const { return selectionLock_; }
    // The handle at a point: 0 white, 1 mid, 2 black, -1 none.
    int HandleHitTest(const QPointF& p) const;

    void awakeFromNib() override;
    void mouseDown(const ui::MouseEvent& event) override;
    void mouseDragged(const ui::MouseEvent& event) override;
    void mouseUp(const ui::MouseEvent& event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawPointerAtPercent(QPainter& painter, double value);

    LevelsInfo levels_{0.0, 0.5, 1.0};
    int selectionLock_ = -1;
    QPointF mouseAnchor_;
    LevelsListener* owner_ = nullptr;
};
