/*
 * Gives Qt widgets a y-up coordinate system, click-counted mouse handlers, width-driven subview
 * layout and enter/exit tracking. Qt's mouse events go through dispatch, which converts the
 * position, calls the handler and turns passedOn_ into the event's accepted state. A resize first
 * lays out the subviews and then calls updateTrackingAreas, so an override sees the new geometry.
 * Tracking runs beside this through an application-wide event filter, installed with the first
 * area, that compares the pointer with each area's stored inside flag.
 */
#include "platform/ui/view.h"

#include "platform/ui/y_up.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>

namespace ui {

namespace {
constexpr const char* autoresizingProperty = "autoresizingMask";
}

void setAutoresizingMask(QWidget* view, unsigned mask) { view->setProperty(autoresizingProperty, mask); }

// A widget that never got a mask has no such property; the invalid variant reads as 0, which is
// viewNotSizable.
unsigned autoresizingMask(const QWidget* view) { return view->property(autoresizingProperty).toUInt(); }

bool isFlipped(const QWidget* widget) {
    // The cast also fails for a null widget, which therefore counts as flipped.
    const auto* view = dynamic_cast<const View*>(widget);
    return view == nullptr || view->isFlipped();
}

QRectF frame(const QWidget* view) {
    const QRectF geometry(view->geometry());
    const QWidget* superview = view->parentWidget();
    if (superview == nullptr || isFlipped(superview)) return geometry;
    // In a superview 100 high, a child at Qt y 10 with height 20 has y 100 - 10 - 20 = 70 here.
    return yUp(geometry, superview->height());
}

void setFrame(QWidget* view, const QRectF& frame) {
    const QWidget* superview = view->parentWidget();
    const QRectF geometry = (superview == nullptr || isFlipped(superview)) ? frame : yUp(frame, superview->height());
    // Widgets sit on whole pixels, so a fractional frame is rounded and frame() may return
    // slightly different numbers.
    view->setGeometry(geometry.toRect());
}

View::View(QWidget* parent) : QWidget(parent) {}

View::~View() {
    // The widget can outlive the application object, in which case there is no filter list left to
    // leave.
    if (filtering_ && qApp != nullptr) qApp->removeEventFilter(this);
}

QPointF View::toQt(const QPointF& p) const { return isFlipped() ? p : yUp(p, height()); }

QRectF View::toQt(const QRectF& r) const { return isFlipped() ? r : yUp(r, height()); }

// An override that does not call this default keeps the event; calling it hands the event on,
// because dispatch then leaves it unaccepted.
void View::mouseDown(const MouseEvent&) { passedOn_ = true; }

void View::mouseDragged(const MouseEvent&) { passedOn_ = true; }

void View::mouseUp(const MouseEvent&) { passedOn_ = true; }

bool View::dispatch(QMouseEvent* event, EventType type, int clickCount) {
    MouseEvent mouse;
    mouse.type = type;
    mouse.locationInView = toQt(event->position());
    mouse.clickCount = clickCount;
    mouse.modifiers = event->modifiers();
    // Cleared before each handler, since the flag still holds the previous event's outcome.
    passedOn_ = false;
    {
        CurrentEventScope scope(type);
        switch (type) {
            case leftMouseDown:
            case rightMouseDown: mouseDown(mouse); break;
            case leftMouseDragged: mouseDragged(mouse); break;
            default: mouseUp(mouse); break;
        }
    }
    // Qt offers an unaccepted mouse event to the parent widget, which is how a passed-on event
    // reaches the superview.
    event->setAccepted(!passedOn_);
    return !passedOn_;
}

void View::dispatchButton(QMouseEvent* event, EventType left, EventType right) {
    if (event->button() == Qt::LeftButton)
        dispatch(event, left, clickCount_);
    else if (event->button() == Qt::RightButton)
        dispatch(event, right, clickCount_);
    else
        event->ignore();
}

void View::mousePressEvent(QMouseEvent* event) {
    clickCount_ = 1;
    dispatchButton(event, leftMouseDown, rightMouseDown);
}

// Qt reports a double click as press, release, double-click, release; the double-click event stands
// for the second press, so the view sees down, up, down, up with click counts 1, 1, 2, 2.
void View::mouseDoubleClickEvent(QMouseEvent* event) {
    clickCount_ = 2;
    dispatchButton(event, leftMouseDown, rightMouseDown);
}

void View::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        dispatch(event, leftMouseDragged, clickCount_);
    else
        event->ignore();
}

// The release carries the count set by the latest press, so the second release of a double click
// reports 2.
void View::mouseReleaseEvent(QMouseEvent* event) { dispatchButton(event, leftMouseUp, rightMouseUp); }

void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A negative old width means there was no earlier size to measure a change from. Height
    // changes move no subviews.
    if (event->oldSize().width() >= 0 && event->oldSize().width() != width()) resizeSubviews(event->oldSize().width());
    updateTrackingAreas();
}

void View::resizeSubviews(int oldWidth) {
    const int change = width() - oldWidth;
    for (QObject* child : children()) {
        auto* subview = qobject_cast<QWidget*>(child);
        if (subview == nullptr || subview->isWindow()) continue;
        const unsigned mask = autoresizingMask(subview);
        QRect g = subview->geometry();
        // Flexible width wins when both bits are set. If the view grows from 200 to 260, the
        // change is 60: a child 100 wide becomes 160 wide, while one with only the left margin bit
        // moves from x 150 to 210.
        if ((mask & viewWidthSizable) != 0)
            g.setWidth(std::max(0, g.width() + change));
        else if ((mask & viewMinXMargin) != 0)
            g.moveLeft(g.x() + change);
        else
            continue;
        // A subview that is itself a View gets its own resizeEvent from this and so lays out its
        // children in turn.
        subview->setGeometry(g);
    }
}

int View::addTrackingArea(const QRectF& rect, unsigned options, const QVariantMap& userInfo) {
    TrackingArea area;
    // Ids count up and are not reused, so an id kept after removal cannot match a later area.
    area.id = nextTrackingId_++;
    area.rect = rect;
    area.options = options;
    area.userInfo = userInfo;
    trackingAreas_.push_back(area);
    if (!filtering_ && qApp != nullptr) {
        // Pointer moves over child views reach this view's filter too; moves over children that do
        // not track the mouse themselves are passed up to this view, which tracks.
        setMouseTracking(true);
        // One filter serves all of the view's areas and stays until the destructor, even when the
        // last area is removed.
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    return area.id;
}

void View::removeTrackingArea(int id) {
    std::erase_if(trackingAreas_, [id](const TrackingArea& area) { return area.id == id; });
}

void View::mouseEntered(const TrackingArea&) {}

void View::mouseExited(const TrackingArea&) {}

bool View::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The application filter sees the events of every object, so those outside this view's subtree
    // are dropped here.
    if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        trackPointer(mapFromGlobal(move->globalPosition()), false);
    } else if (event->type() == QEvent::Leave && widget == this) {
        // The point is unused here: leaving the view puts the pointer outside every area.
        trackPointer(QPointF(), true);
    }
    // Tracking only observes; returning true would keep the event from its receiver.
    return false;
}

void View::trackPointer(const QPointF& qtPoint, bool left) {
    const QPointF p = toQt(qtPoint);
    std::vector<int> ids;
    for (const TrackingArea& area : trackingAreas_) ids.push_back(area.id);
    // Entering or leaving may rebuild the areas, so each is looked up again by id.
    for (int id : ids) {
        auto it = std::find_if(trackingAreas_.begin(), trackingAreas_.end(),
                               [id](const TrackingArea& area) { return area.id == id; });
        if (it == trackingAreas_.end()) continue;
        const bool inside = !left && it->rect.contains(p);
        // Only a change is reported, so repeated moves within an area stay silent.
        if (inside == it->inside) continue;
        // Stored before the handler runs, so a nested pointer event does not report the same
        // crossing twice.
        it->inside = inside;
        // The handler gets a copy because it may add or remove areas, which would invalidate the
        // iterator.
        const TrackingArea area = *it;
        CurrentEventScope scope(inside ? ui::mouseEntered : ui::mouseExited);
        if (inside)
            mouseEntered(area);
        else
            mouseExited(area);
    }
}

}  // namespace ui
