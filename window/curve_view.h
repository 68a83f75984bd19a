#pragma once
#include <array>

#include "platform/ui/view.h"
#include "window/geometry/curve_points.h"

class CurveView;

// Told by the curve view whenever the selected curve changed.
class ColorCurveListener {
public:
    virtual ~ColorCurveListener() = default;
    virtual void ColorCurvesChanged(CurveView* sender) = 0;
};

// The master, red, green and blue curves on a black canvas with four round channel buttons below
// it. A press grabs a point or inserts one on the curve, a drag moves it (the end points keep to
// the square's edges), a double click removes a point or resets the curve; each drag is one undo
// group "RGB Curves". Not flipped: y grows upwards.
class CurveView : public ui::View {
public:
    static constexpr int modeCount = 4;

    explicit CurveView(QWidget* parent = nullptr);

    void awakeFromNib() override;
    void updateTrackingAreas() override;

    // The canvas: inset 7 points on every side of a 210-point band whose top lies 5 points below
    // the view's top, so (b.x + 7, b.y + b.height - 208, b.width - 14, 196).
    QRectF canvasRect() const;

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    ColorCurveListener* listener() const { return listener_; }
    void setListener(ColorCurveListener* listener) { listener_ = listener; }
    // The four point lists, index = mode.
    std::array<CurvePointList, modeCount>& handles() { return handles_; }
    const std::array<CurvePointList, modeCount>& handles() const { return handles_; }

    // Every curve back to (0, 0), (1, 1).
    void resetHandles();

    // The pointer in curve units (not clamped: outside the canvas gives values outside [0, 1]).
    CGPoint getMouseCoordsNormalized(const ui::MouseEvent& event) const;
    int handleHitTest(CGPoint p) const;
    CGPoint curveHitTest(CGPoint p) const;
    bool HandleMouseDownAt(CGPoint p);
    bool setHandlePos(CGPoint p, int index);
    void HandleDoubleClick(CGPoint p);
    bool CheckChannelButtons(const ui::MouseEvent& event);
    bool checkButtonHit(QPointF pointer, QPointF origin, int mode);
    void setMouseUp();

    void mouseDown(const ui::MouseEvent& event) override;
    void mouseDragged(const ui::MouseEvent& event) override;
    void mouseUp(const ui::MouseEvent& event) override;
    void mouseMoved(const ui::MouseEvent& event);

    // Channel button geometry (view coordinates), recomputed from the canvas before each drawing.
    std::array<double, modeCount> buttonX{};
    double buttonY = 10.0;
    double buttonSize = 14.0;
    double selectSize = 20.0;

    int selectionLock() const { return selectionLock_; }
    int handleHovering() const { return handleHovering_; }
    bool curveHovering() const { return curveHovering_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void computeButtonX();
    void drawCurve(QPainter& painter, int mode, double lineThickness) const;
    void drawHandles(QPainter& painter) const;
    void notifyListener();

    int mode_ = 0;
    ColorCurveListener* listener_ = nullptr;
    std::array<CurvePointList, modeCount> handles_;
    int graphArea_ = 0;
    int selectionLock_ = -1;
    CGPoint selectionOffset_{-1.0, -1.0};
    bool mouseIsDown_ = false;
    bool channelButtonPress_ = false;
    bool curveHovering_ = false;
    int handleHovering_ = -1;
};
