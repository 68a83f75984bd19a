#pragma once
#include "platform/ui/event.h"
#include "platform/ui/nib_object.h"

#include <QRectF>
#include <QVariantMap>
#include <QWidget>
#include <vector>

namespace ui {

// A view's frame in its superview's coordinates: y up when the superview is a View that is not
// flipped, Qt's y down otherwise.
QRectF frame(const QWidget* view);
void setFrame(QWidget* view, const QRectF& frame);

// Whether the widget is a View with a y-down coordinate system (every plain Qt widget is).
bool isFlipped(const QWidget* widget);

// How a subview follows a change of its View superview's width, numbered as AppKit numbers them:
// with a flexible left margin it keeps its distance from the right edge, with a flexible width it
// takes the change into its own width. A view without a mask keeps its frame.
enum AutoresizingMask : unsigned {
    viewNotSizable = 0,
    viewMinXMargin = 1,
    viewWidthSizable = 2,
};
void setAutoresizingMask(QWidget* view, unsigned mask);
unsigned autoresizingMask(const QWidget* view);

// A rectangle of a view that reports the mouse entering and leaving it.
struct TrackingArea {
    int id = 0;
    QRectF rect;  // in the view's coordinates
    unsigned options = 0;
    QVariantMap userInfo;
    bool inside = false;
};

// Tracking options, numbered as AppKit numbers them.
enum TrackingOptions : unsigned {
    trackingMouseEnteredAndExited = 0x01,
    trackingActiveAlways = 0x80,
};

// The base of the window's views. Like an AppKit view it is not flipped unless it says so, receives
// mouse-down, dragged and up (a double click as a second down and up with click count 2), and keeps
// tracking areas that report the mouse entering and leaving them.
class View : public QWidget, public NibObject {
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    virtual bool isFlipped() const { return false; }
    QRectF bounds() const { return QRectF(0.0, 0.0, width(), height()); }
    QRectF frame() const { return ui::frame(this); }
    void setFrame(const QRectF& frame) { ui::setFrame(this, frame); }
    void setNeedsDisplay() { update(); }

    // Converts between the view's own coordinates and Qt's (identity for flipped views).
    QPointF toQt(const QPointF& p) const;
    QRectF toQt(const QRectF& r) const;

    // Mouse handling; the defaults pass the event on to the superview.
    virtual void mouseDown(const MouseEvent& event);
    virtual void mouseDragged(const MouseEvent& event);
    virtual void mouseUp(const MouseEvent& event);

    // Tracking areas.
    int addTrackingArea(const QRectF& rect, unsigned options, const QVariantMap& userInfo);
    void removeTrackingArea(int id);
    const std::vector<TrackingArea>& trackingAreas() const { return trackingAreas_; }
    virtual void updateTrackingAreas() {}
    virtual void mouseEntered(const TrackingArea& area);
    virtual void mouseExited(const TrackingArea& area);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resizeSubviews(int oldWidth);
    bool dispatch(QMouseEvent* event, EventType type, int clickCount);
    void dispatchButton(QMouseEvent* event, EventType left, EventType right);
    void trackPointer(const QPointF& qtPoint, bool left);

    int clickCount_ = 1;
    bool passedOn_ = false;
    int nextTrackingId_ = 1;
    std::vector<TrackingArea> trackingAreas_;
    bool filtering_ = false;
};

}  // namespace ui
