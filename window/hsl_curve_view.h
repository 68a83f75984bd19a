#pragma once
#include <QImage>
#include <array>

#include "maths/vector2.h"
#include "maths/vector3.h"
#include "platform/ui/view.h"
#include "window/geometry/curve_points.h"
#include "window/geometry/pick_file.h"

class ColorPickPoll;
class QPushButton;

// Told by the HSL curve view whenever a curve changed: the selected one, or the one of a mode.
class HSLCurveListener {
public:
    virtual ~HSLCurveListener() = default;
    virtual void HSLCurveChanged() = 0;
    virtual void HSLCurveChanged(int mode) = 0;
};

// The hue, saturation and lightness curves over hue on a black canvas, the selected one coloured
// by hue. A press grabs a point or inserts one on the curve, a drag moves it (with shift held
// along one axis), a double click removes a point or empties the curve; each drag is one undo
// group "HSLCurves". While a point is dragged a bar beside it shows what each height does to the
// colour of its hue. The source and target colour pickers pin the curves at a picked colour's hue
// and move the pinned points to turn it into a second picked colour. Not flipped: y grows upwards.
class HSLCurveView : public ui::View {
public:
    static constexpr int modeCount = 3;
    static constexpr unsigned long shiftKeyMask = 0x20000;
    static constexpr unsigned long deviceIndependentFlagsMask = 0xFFFF0000;

    explicit HSLCurveView(QWidget* parent = nullptr);
    ~HSLCurveView() override;

    // Outlets.
    QPushButton* channelImgview = nullptr;
    QPushButton* channelButtonHue = nullptr;
    QPushButton* channelButtonSat = nullptr;
    QPushButton* channelButtonLight = nullptr;
    QPushButton* sourceCPlabel = nullptr;
    QPushButton* targetCPlabel = nullptr;
    QPushButton* sourceCPimgview = nullptr;
    QPushButton* targetCPimgview = nullptr;

    void awakeFromNib() override;
    void updateTrackingAreas() override;

    // The canvas at the bottom of the view: (b.x + 7, b.y + 20, b.width - 14, 220).
    QRectF canvasRect() const;

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    HSLCurveListener* listener() const { return listener_; }
    void setListener(HSLCurveListener* listener) { listener_ = listener; }
    // The three point lists (x, stored y), index = mode.
    std::array<CurvePointList, modeCount>& handles() { return handles_; }
    const std::array<CurvePointList, modeCount>& handles() const { return handles_; }

    // Both pickers forgotten, every curve emptied.
    void resetHandles();

    // The pointer as (x, display y) on the canvas, x kept in [0.001, 0.999] and y in [0, 1].
    CGPoint getMouseCoordsNormalized(const ui::MouseEvent& event) const;
    int handleHitTest(double x, double displayY) const;
    CGPoint curveHitTest(double x, double displayY) const;
    bool handleMouseDownAt(CGPoint p);
    void setHandlePos(CGPoint p, int index);
    void handleDoubleClick(CGPoint p);
    // The preview colour of a point at x at display height t in the selected curve.
    math::vector3<float> getColorForCoord(double x, double t) const;
    void setMouseUp();

    // The channel buttons' action: the hue, saturation or lightness button selects its curve.
    void channelButtonClick(QObject* sender);

    // The picker buttons' and labels' action, and the two picks.
    void colorPickerClick(QObject* sender);
    void sourcePickerClick();
    void targetPickerClick();
    // One read of a kind's pick file at uptime `now` (seconds); true when a fresh pick was taken.
    bool getSourceColor(double now);
    bool getTargetColor(double now);
    // One poll tick of a kind: gives up after the poll's time, stops on a stale file, solves on a pick.
    void sourceColorPicked();
    void targetColorPicked();
    bool sourcePolling() const;
    bool targetPolling() const;

    void mouseDown(const ui::MouseEvent& event) override;
    void mouseDragged(const ui::MouseEvent& event) override;
    void mouseUp(const ui::MouseEvent& event) override;
    void mouseMoved(const ui::MouseEvent& event);
    // Modifier keys as AppKit numbers them (shift 0x20000).
    void flagsChanged(unsigned long modifierFlags);

    // State shown for tests and drawing.
    int selectionLock() const { return selectionLock_; }
    int mouseDirection() const { return mouseDirection_; }
    bool shiftIsDown() const { return shiftIsDown_; }
    bool srcColorPicked() const { return srcColorPicked_; }
    bool tgtColorPicked() const { return tgtColorPicked_; }
    math::vector2<float> srcColorCtrlPoint() const { return srcColorCtrlPoint_; }
    CGPoint targetLumaCntrPt() const { return targetLumaCntrPt_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void drawCurve(QPainter& painter, int mode, double lineThickness) const;
    void drawHandles(QPainter& painter) const;
    void drawColorPickerSwatches(QPainter& painter) const;
    void showChannelImages();
    void solveSource();
    void solveTarget();
    void notifyListener();

    int mode_ = 0;
    HSLCurveListener* listener_ = nullptr;
    std::array<CurvePointList, modeCount> handles_;
    int graphArea_ = 0;

    // Light and dark images of the hue, saturation and lightness channels, and the picker image.
    std::array<QImage, 6> channelImages_;
    QImage colorPickerImg_;

    int selectionLock_ = -1;
    CGPoint selectionOffset_{0.0, 0.0};
    bool mouseIsDown_ = false;
    bool shiftIsDown_ = false;
    int mouseDirection_ = 0;
    int handleHovering_ = -1;
    bool curveHovering_ = false;

    bool srcColorPicked_ = false;
    bool tgtColorPicked_ = false;
    math::vector3<float> srcColor_{0.0f, 0.0f, 0.0f};
    math::vector3<float> tgtColor_{0.0f, 0.0f, 0.0f};
    math::vector2<float> srcColorCtrlPoint_{0.0f, 0.0f};
    CGPoint targetLumaCntrPt_{0.0, 0.0};
    ColorPickPoll* sourceColorTimer_ = nullptr;
    ColorPickPoll* targetColorTimer_ = nullptr;
};
