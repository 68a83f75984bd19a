#pragma once
#include "platform/ui/view.h"
#include "state_record/grading_values.h"
#include "window/geometry/color_wheel_geometry.h"

#include <QImage>
#include <array>

class QLabel;
class QLineEdit;

// Who hears of the wheels' and arc sliders' edits: the colour correction panel.
class ColorBallOwner {
public:
    virtual ~ColorBallOwner() = default;
    virtual void ColorBallsChanged(ColorBallInfo* info) = 0;
    virtual void LGGChanged(LGGInfo* info) = 0;
};

// Three colour wheels side by side (shadows, mid-tones, highlights): a knob on each sets an amount
// and a hue, an arc slider below each sets lift, gamma or gain, a text field under each arc shows
// and takes that value, and a reset button per wheel returns both to neutral. Not flipped.
class ColorBallsBox : public ui::View {
public:
    using point = wheel_geometry::point;

    explicit ColorBallsBox(QWidget* parent = nullptr);
    ~ColorBallsBox() override;

    // Outlets.
    QLabel* shadowsLabel = nullptr;
    QLabel* midLabel = nullptr;
    QLabel* highlightLabel = nullptr;
    QLineEdit* shadowsTxt = nullptr;
    QLineEdit* midTxt = nullptr;
    QLineEdit* highlightTxt = nullptr;

    ColorBallOwner* owner() const { return owner_; }
    void setOwner(ColorBallOwner* owner) { owner_ = owner; }

    ColorBallInfo ballInfo() const { return ballInfo_; }
    LGGInfo lggInfo() const { return lggInfo_; }
    double wheelRadius() const { return wheelRadius_; }
    double wheelTravel() const { return wheelTravel_; }
    double wheelHandleRadius() const { return wheelHandleRadius_; }
    const std::array<point, 3>& knobPositions() const { return knobPositions_; }
    const std::array<point, 3>& centerPoints() const { return centerPoints_; }
    const std::array<point, 3>& resetPoints() const { return resetPoints_; }
    const std::array<bool, 3>& showReset() const { return showReset_; }
    int selectionLock() const { return selection_.lock; }
    const QImage& wheelRep() const { return wheelRep_; }

    // Values from the host; neither reports to the owner.
    void PushColorBallPositions(ColorBallInfo info);
    void PushLGGInfo(LGGInfo info);

    void updateSliderInfo();
    void UpdateBallInfo();
    // The action of the three text fields.
    void sliderTextChanged(QLineEdit* sender);

    void awakeFromNib() override;
    bool isFlipped() const override { return false; }

    void mouseDown(const ui::MouseEvent& event) override;
    void mouseDragged(const ui::MouseEvent& event) override;
    void mouseUp(const ui::MouseEvent& event) override;

    void updateTrackingAreas() override;
    void mouseEntered(const ui::TrackingArea& area) override;
    void mouseExited(const ui::TrackingArea& area) override;
    void mouseEnteredWheel(int wheel);
    void mouseExitedWheel(int wheel);
    void windowDidResize();

    // Layout for a new size (sets the frame size, then places the wheels and their controls).
    void setFrameSize(const QSizeF& size);
    double calcWheelRadius() const;
    double maxRadius() const;

    // The wheel bitmap's pixel colour (column x, row y from the top).
    static QColor colorAtPoint(const QPoint& p);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckResetButtons(point p);
    void SetSelectionLock(point p);
    void SetWheel(point p);
    void SetSlider(point p);
    void HandleMouseDownAt(point p);
    void setButtonsUp();
    void layoutForCurrentSize();

    void CreateColorWheelBitmap();
    void drawRect(QPainter& painter);
    void drawWheel(QPainter& painter, int wheel);
    void drawCustomSlider(QPainter& painter, int wheel);
    void drawResetButton(QPainter& painter, int wheel);
    void drawWheelHandle(QPainter& painter, point at);

    QLabel* label(int wheel) const;
    QLineEdit* textField(int wheel) const;

    ColorBallOwner* owner_ = nullptr;
    ColorBallInfo ballInfo_{};
    LGGInfo lggInfo_{0.5, 0.5, 0.5};
    std::array<point, 3> knobPositions_{};
    std::array<point, 3> centerPoints_{};
    std::array<point, 3> resetPoints_{};
    std::array<bool, 3> showReset_{};
    std::array<bool, 3> resetPointPressed_{};
    std::array<int, 3> resetTracks_{0, 0, 0};
    wheel_geometry::selection_state selection_;
    double wheelRadius_ = 0.0;
    double wheelTravel_ = 0.0;
    double wheelHandleRadius_ = 0.0;
    QImage wheelRep_;
    QWidget* observedWindow_ = nullptr;
};
